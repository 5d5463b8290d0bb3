/*
 * Moves the application to another colour theme while it runs. The id is worked out from the
 * request, the current theme and the system's dark setting; the theme found for it becomes the
 * current one, is noted in the configuration and then applied. The application palette alone is
 * not enough: a widget with a palette of its own keeps it, and link colours sit inside the labels'
 * text, so both are renewed by hand.
 */
#include "mainwindow/theme_switcher.h"

#include "core/config.h"
#include "core/settings.h"
#include "ui/form/mainwindow_form.h"
#include "ui/palettes.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

ThemeSwitcher::ThemeSwitcher(KovraConfig &config, Ui_MainWindow &form) : m_config(config), m_form(form) {}

void ThemeSwitcher::toggle_palette(std::optional<int> theme)
{
    const int id = next_theme_id(theme, CurrentTheme::theme(), CurrentTheme::system_dark());
    const KovraThemeAbstract &next = *KovraThemes::get(id);
    CurrentTheme::set_theme(next);
    settings::set(m_config, settings::kovra::theme, id);

    // The device hint must stand out in every theme.
    QPalette hint = m_form.labelQuistorHinweis->palette();
    hint.setColor(QPalette::WindowText, next.dark ? next.WHITE : next.RED);
    hint.setColor(QPalette::Window, next.dark ? next.RED : next.palette.color(QPalette::Window));
    m_form.labelQuistorHinweis->setPalette(hint);

    QApplication::setPalette(next.get_palette());

    // The link colour is part of each label's text, which is why the text is rewritten here and no
    // palette is set.
    const QColor link = next.palette.color(QPalette::Link);
    for (QLabel *label : {m_form.labelQuistorStartlisteHinweise, m_form.labelQuistorSystemInfo1, m_form.labelSwltAnleitung,
                          m_form.labelStartseiteHilfe, m_form.labelUrkundenBilderHinweis, m_form.labelVltDescription})
        label->setText(rewrite_link_colours(label->text(), link));

    m_form.statusBar->setPalette(next.get_palette());
    for (QLabel *label : m_form.statusBar->findChildren<QLabel *>())
        label->setPalette(next.get_palette());

    m_config.save();
}
