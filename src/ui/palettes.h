#pragma once
// The four colour themes: the application palette, a colour pair per runner state for table
// rows (and one for selected rows), the status-label style sheets and a few plain colours.
// Exactly one theme is current; painters read it whenever they paint.

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace KovraTheme {
inline constexpr int SYSTEM_DEFAULT = 0;
inline constexpr int DARK_NORMAL = 1;
inline constexpr int DARK_EXTREME = 2;
inline constexpr int LIGHT_NORMAL = 3;
inline constexpr int LIGHT_EXTREME = 4;
} // namespace KovraTheme

// A background and a text colour.
class ColorTuple
{
public:
    ColorTuple() = default;
    ColorTuple(const QColor &background, const QColor &text) : m_background(background), m_text(text) {}
    QColor background() const { return m_background; }
    QColor text() const { return m_text; }

private:
    QColor m_background;
    QColor m_text;
};

class KovraThemeAbstract
{
public:
    virtual ~KovraThemeAbstract() = default;

    int id = 0;
    bool dark = false;
    QPalette palette;
    QColor RED;
    QColor WHITE;
    QColor LIGHT_GRAY;
    QColor BLACK;
    ColorTuple Active, AdS, OK, DQ, NiZ, NaS, Ready, Multiple;
    ColorTuple AdS_HL, OK_HL, DQ_HL, NiZ_HL, NaS_HL, Ready_HL, Multiple_HL;
    QString STATUS_WARN = QStringLiteral("background-color: rgb(200, 0, 0); color: white;");
    QString STATUS_NOTICE = QStringLiteral("background-color: rgb(240, 220, 30); color: black;");
    QString STATUS_OK = QStringLiteral("background-color: rgb(70, 240, 70); color: black;");
    QString STATUS_DEFAULT;
    QString Ready_Style;

    const QPalette &get_palette() const { return palette; }
    // The pair named like a runner state ("OK", "AdS", ..., "Multiple") or, for selected rows,
    // the state plus "_HL". Nothing for a name that is no colour pair of the theme.
    std::optional<ColorTuple> color_pair(const QString &name) const;
};

class DarkNormalTheme : public KovraThemeAbstract
{
public:
    DarkNormalTheme();
};

class DarkExtremeContrastTheme : public KovraThemeAbstract
{
public:
    DarkExtremeContrastTheme();
};

class LightNormalTheme : public KovraThemeAbstract
{
public:
    LightNormalTheme();
};

class LightExtremeContrastTheme : public KovraThemeAbstract
{
public:
    LightExtremeContrastTheme();
};

// The four theme objects of the process, by id 1 to 4.
namespace KovraThemes {
const KovraThemeAbstract *get(int id);
bool contains(int id);
} // namespace KovraThemes

// The process-wide holder of the active theme (GUI thread only); initially light, normal contrast.
class CurrentTheme
{
public:
    static const KovraThemeAbstract &theme();
    static void set_theme(const KovraThemeAbstract &theme);
    // Whether the system's own palette was dark when the program started (before the program
    // put its theme palette in place); theme 0 follows it.
    static bool system_dark();
    static void set_system_dark(bool dark);

private:
    static const KovraThemeAbstract *s_theme;
    static bool s_system_dark;
};

// The theme a switch leads to: id 0 is resolved by `system_dark`; no id means the next theme in
// the cycle 1, 3, 4, 2, 1 after `current`.
int next_theme_id(std::optional<int> requested, const KovraThemeAbstract &current, bool system_dark);

// Qt 6.4 reports no colour scheme, so a palette counts as dark by the lightness of its window colour.
bool palette_is_dark(const QPalette &palette);

// Replaces every inline "color: rgb(r, g, b)" of a rich text by the given colour (a colour
// written without the blanks stays as it is).
QString rewrite_link_colours(const QString &text, const QColor &color);
