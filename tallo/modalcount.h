#pragma once
// The window's questions and dialogs, counted as they open and close: work that arrives from
// outside while one is open (a file handed over by a second start) waits until the last one
// has closed, so it never changes the document under a dialog that will write into it.
#include "common/ui/prompter.h"

#include <functional>

namespace tallo {

class ModalCount : public ui::Prompter {
public:
    // Asks inner; idle is called each time the last open question or dialog has closed.
    ModalCount(ui::Prompter& inner, std::function<void()> idle);

    bool busy() const { return m_depth > 0; }

    ui::Button message(QWidget* parent, const QString& caption, const QString& text, ui::Icon icon,
                       ui::Buttons buttons, ui::Button defaultButton = ui::Button::None) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter, const QString& defaultSuffix) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    QColor color(QWidget* parent, const QString& caption, const QColor& initial) override;
    int exec(QDialog& dialog) override;

private:
    template <typename F> auto counted(F&& ask) {
        ++m_depth;
        struct Close {
            ModalCount& self;
            ~Close() {
                if (--self.m_depth == 0 && self.m_idle)
                    self.m_idle();
            }
        } close{*this};
        return ask();
    }

    ui::Prompter& m_inner;
    std::function<void()> m_idle;
    int m_depth = 0;
};

} // namespace tallo
