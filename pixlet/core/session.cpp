/*
 * Holds one editing session's settings and keeps the editor in step with them. The constructor
 * loads the INI through readSettings, which fills a palette with no stored keys from the kind's
 * defaults and then calls pushSettings to give the editor its sign size and margins. A kind
 * change, a palette save and Setup each change m_settings first and then store all of it through
 * saveSettings, which copies the INI's last error on failure. kindView derives the shown swatches
 * from the kind and the user palette, and applyColorKind and pressSwatch turn those swatches into
 * editor colours.
 */
#include "pixlet/core/session.h"

#include "common/fonts/fontsettings.h"

#include <algorithm>

namespace pixlet {

// Only blanks before the number are skipped. For example, "  42" gives 42, while "", "   ", "4 2"
// and "42 " all give nothing.
std::optional<int> parseInteger(const QString& text) {
    // Leading blanks are allowed, as the conversion of the dialogs allows them.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    const QString digits = text.mid(i);
    if (digits.isEmpty() || digits.contains(QLatin1Char(' ')))
        return std::nullopt;
    bool ok = false;
    // The base is fixed at 10, so "0x10" fails. A value beyond int range also makes toInt report
    // failure, which gives nullopt.
    const int v = digits.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString notAnInteger(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The settings are read at once, so the editor's sign size and margins match the file before first
// use.
Session::Session(const QString& iniPath, DefaultPalettes defaults, const QString& fontFolder)
    : m_ini(iniPath), m_defaults(defaults) {
    m_editor.setFontFolder(fontFolder);
    readSettings();
}

void Session::readSettings() {
    m_settings = m_ini.load(settings::FramixUser::Pixlet);
    // A file without any palette key (a first start, or one the launcher made) gives the
    // shipped palette of the kind rather than sixteen swatches of the key default.
    const settings::IniSnapshot snap = m_ini.file().snapshot();
    bool stored = false;
    // The loop stops at the first stored "Color n" key. One such key is enough to keep the palette
    // as loaded, even when the other keys are absent.
    for (int i = 1; i <= kSlots && !stored; ++i)
        stored = snap.hasKey(QStringLiteral("Colors"), QStringLiteral("Color %1").arg(i));
    // An invalid kind keeps whatever the load gave, since there is then no default palette to
    // index.
    if (!stored && validColorKind(m_settings.colorKind)) {
        const PaletteCodes& d = m_defaults.kinds[std::size_t(m_settings.colorKind)];
        std::copy(d.begin(), d.end(), m_settings.colors.begin());
    }
    pushSettings();
}

void Session::pushSettings() {
    m_editor.setSignSize(QSize(m_settings.signWidth, m_settings.signHeight));
    m_editor.setMargins(fonts::vorMargins(m_settings));
}

bool Session::loadSettings(bool writeIfMissing, QString* error) {
    // The file's existence is sampled before reading. Only an absent file with writeIfMissing set
    // is written here, so an existing file is never rewritten by this call.
    const bool existed = m_ini.exists();
    readSettings();
    if (existed || !writeIfMissing)
        return true;
    return saveSettings(error);
}

bool Session::saveSettings(QString* error) {
    if (m_ini.save(settings::FramixUser::Pixlet, m_settings) == settings::WriteStatus::Ok)
        return true;
    if (error)
        *error = m_ini.lastError();
    return false;
}

std::optional<KindView> Session::kindView() const {
    PaletteCodes codes{};
    for (int i = 0; i < kSlots; ++i)
        codes[std::size_t(i)] = m_settings.colors[std::size_t(i)];
    // The pixlet:: qualifier selects the namespace function, not this class's member of the same
    // name. The result is whatever that function gives for the current kind and user palette.
    return pixlet::applyColorKind(m_settings.colorKind, codes);
}

std::optional<KindView> Session::applyColorKind() {
    const auto view = kindView();
    if (view) {
        m_editor.setForeground(view->foreground);
        m_editor.setBackground(view->background);
    }
    return view;
}

bool Session::pressSwatch(int n, MouseButton button) {
    const auto view = kindView();
    // n is 1-based and bounded by the kind's own swatch count. For example, with 8 swatches, n = 9
    // is refused and nothing changes.
    if (!view || n < 1 || n > view->swatches)
        return false;
    const QRgb c = view->colours[std::size_t(n - 1)];
    // Any other button leaves both colours as they are but still returns true.
    if (button == MouseButton::Left)
        m_editor.setForeground(c);
    else if (button == MouseButton::Right)
        m_editor.setBackground(c);
    return true;
}

bool Session::changeKind(int kind, QString* error) {
    if (!validColorKind(kind))
        return false;
    m_settings.colorKind = kind;
    const PaletteCodes& d = m_defaults.kinds[std::size_t(kind)];
    for (int i = 0; i < kSlots; ++i)
        m_settings.colors[std::size_t(i)] = d[std::size_t(i)];
    // The store comes before the apply, so the editor colours follow the new kind even when the
    // write fails. The return value tells only the write's outcome.
    const bool ok = saveSettings(error);
    applyColorKind();
    return ok;
}

bool Session::savePalette(const PaletteCodes& palette, QString* error) {
    for (int i = 0; i < kSlots; ++i)
        m_settings.colors[std::size_t(i)] = palette[std::size_t(i)];
    return saveSettings(error);
}

SetupInput Session::setupInput() const {
    SetupInput in;
    in.width = QString::number(m_settings.signWidth);
    in.height = QString::number(m_settings.signHeight);
    in.kind = m_settings.colorKind;
    in.windowsFonts = m_settings.windowsFont == 1;
    in.left = QString::number(m_settings.tftL);
    in.top = QString::number(m_settings.tftT);
    in.right = QString::number(m_settings.tftR);
    in.bottom = QString::number(m_settings.tftB);
    return in;
}

QString Session::applySetup(const SetupInput& input) {
    int values[6] = {};
    const QString* boxes[6] = {&input.width, &input.height, &input.left,
                               &input.top,   &input.right,  &input.bottom};
    // All six boxes are converted before anything is assigned, so one bad box leaves the settings
    // untouched. The first bad box is reported, in the order width, height, left, top, right,
    // bottom.
    for (int i = 0; i < 6; ++i) {
        const auto v = parseInteger(*boxes[i]);
        if (!v)
            return notAnInteger(*boxes[i]);
        values[i] = *v;
    }
    // Only width and height are range-checked; the four margins are stored as typed.
    const QString refusal =
        settings::signSizeRefusal(settings::FramixUser::Pixlet, values[0], values[1]);
    if (!refusal.isEmpty())
        return refusal;
    m_settings.signWidth = values[0];
    m_settings.signHeight = values[1];
    m_settings.tftL = values[2];
    m_settings.tftT = values[3];
    m_settings.tftR = values[4];
    m_settings.tftB = values[5];
    m_settings.windowsFont = input.windowsFonts ? 1 : 0;
    pushSettings();
    QString error;
    // changeKind already stores all of m_settings, including the new size and margins. Its result
    // is not checked here: the final saveSettings decides what is returned. An unchanged or
    // invalid kind skips it.
    if (input.kind != m_settings.colorKind && validColorKind(input.kind))
        changeKind(input.kind, &error);
    if (!saveSettings(&error))
        return error;
    return {};
}

} // namespace pixlet
