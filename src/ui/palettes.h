#pragma once
// Colour themes. Painters read the current theme at the moment they paint, so a switch of
// theme needs no reload of any data.

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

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

// The fields are named like the runner states they colour ("OK") and, for selected rows, the
// state plus "_HL"; `color_pair` finds one by that name.
class KovraThemeAbstract
{
public:
    virtual ~KovraThemeAbstract() = default;
    const QPalette &get_palette() const { return palette; }
    // Nothing for a name that is no colour pair of the theme.
    std::optional<ColorTuple> color_pair(const QString &name) const;

    QPalette palette;
    QColor RED;
    QColor WHITE;
    QColor LIGHT_GRAY;
    QColor BLACK;
    ColorTuple Active, AdS, OK, DQ, NiZ, NaS, Ready, Multiple;
    ColorTuple AdS_HL, OK_HL, DQ_HL, NiZ_HL, NaS_HL, Ready_HL, Multiple_HL;
    QString STATUS_WARN;
    QString STATUS_NOTICE;
    QString STATUS_OK;
    QString STATUS_DEFAULT;
    QString Ready_Style;
};

class LightNormalTheme : public KovraThemeAbstract
{
public:
    LightNormalTheme();
};

// The active theme of the process (GUI thread only); the light normal theme until replaced.
class CurrentTheme
{
public:
    static const KovraThemeAbstract &theme();
    static void set_theme(const KovraThemeAbstract &theme);

private:
    static const KovraThemeAbstract *s_theme;
};
