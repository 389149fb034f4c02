#pragma once
// One editing session: the editor, the settings it reads from "Framix.INI", the default
// palettes of "ColorDef.INI", the colour kind with its swatches, the "Setup" rules and the
// names last saved. The main window and the script share it.
#include "common/settings/framixini.h"
#include "pixlet/core/editor.h"
#include "pixlet/core/palette.h"

#include <QString>

#include <optional>

namespace pixlet {

// The "Setup" dialog's boxes as typed.
struct SetupInput {
    QString width, height;
    int kind = 2;
    bool windowsFonts = false;
    QString left, top, right, bottom;
};

// A box's text read as a decimal integer, as the conversion of the dialogs reads it.
std::optional<int> parseInteger(const QString& text);
// "'%s' is not a valid integer value".
QString notAnInteger(const QString& text);

class Session {
public:
    // ini: the settings file; defaults: the default palettes; fontFolder: VOR fonts.
    Session(const QString& iniPath, DefaultPalettes defaults, const QString& fontFolder);

    Editor& editor() { return m_editor; }
    const Editor& editor() const { return m_editor; }
    const settings::FramixSettings& settings() const { return m_settings; }
    const DefaultPalettes& defaults() const { return m_defaults; }
    settings::FramixIni& ini() { return m_ini; }

    // load_settings: reads the keys; when the file is missing and writeIfMissing, writes them
    // all. False when that write failed (*error says why). A sign size out of range is
    // brought into it (settings().corrected says what was); without any "Color n" key the
    // palette is the kind's default palette.
    bool loadSettings(bool writeIfMissing, QString* error = nullptr);
    // save_settings.
    bool saveSettings(QString* error = nullptr);

    // apply_color_kind with the user palette; sets the foreground and background colours.
    std::optional<KindView> applyColorKind();
    // The kind's swatches as shown now.
    std::optional<KindView> kindView() const;
    // A main window swatch (1..16) pressed: left foreground, right background.
    bool pressSwatch(int n, MouseButton button);
    // A change of kind: the user palette becomes the kind's default palette, stored, then
    // applied. False for a kind outside 0..3 or a failed write.
    bool changeKind(int kind, QString* error = nullptr);
    // "Save" of the palette dialog: the user palette stored and the swatches recoloured.
    bool savePalette(const PaletteCodes& palette, QString* error = nullptr);

    // "Setup" OK: every box converted, the kind change applied, the settings stored. On a
    // box that is not a number, or a sign size outside 16-512 x 8-256, nothing changes and
    // the conversion error or the range is returned.
    QString applySetup(const SetupInput& input);
    SetupInput setupInput() const;

    // The names "&Save..." and "Save &Canvas..." showed last.
    QString lastSaved;
    QString lastCanvas;

private:
    void readSettings();
    void pushSettings();

    settings::FramixIni m_ini;
    settings::FramixSettings m_settings;
    DefaultPalettes m_defaults;
    Editor m_editor;
};

} // namespace pixlet
