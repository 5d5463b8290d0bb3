#include "ui/palettes.h"

std::optional<ColorTuple> KovraThemeAbstract::color_pair(const QString &name) const
{
    const struct
    {
        const char *name;
        const ColorTuple &pair;
    } pairs[] = {
        {"Active", Active}, {"AdS", AdS},       {"OK", OK},       {"DQ", DQ},         {"NiZ", NiZ},
        {"NaS", NaS},       {"Ready", Ready},   {"Multiple", Multiple},
        {"AdS_HL", AdS_HL}, {"OK_HL", OK_HL},   {"DQ_HL", DQ_HL}, {"NiZ_HL", NiZ_HL}, {"NaS_HL", NaS_HL},
        {"Ready_HL", Ready_HL}, {"Multiple_HL", Multiple_HL},
    };
    for (const auto &entry : pairs) {
        if (name == QLatin1String(entry.name))
            return entry.pair;
    }
    return std::nullopt;
}

LightNormalTheme::LightNormalTheme()
{
    RED = QColor(255, 0, 0);
    WHITE = QColor(255, 255, 255);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);

    const QColor black(0, 0, 0);
    Active = {QColor(189, 235, 139), black};
    AdS = {QColor(189, 235, 139), black};
    OK = {QColor(202, 215, 255), black};
    DQ = {QColor(255, 150, 150), black};
    NaS = {QColor(200, 200, 200), black};
    NiZ = {QColor(205, 171, 235), black};
    Ready = {QColor(255, 240, 150), black};
    Multiple = {QColor(255, 0, 255), black};

    const QColor selection(132, 158, 107);
    AdS_HL = {selection, QColor(75, 253, 48)};
    OK_HL = {selection, QColor(0, 34, 138)};
    DQ_HL = {selection, QColor(209, 0, 0)};
    NaS_HL = {selection, QColor(79, 79, 79)};
    NiZ_HL = {selection, QColor(103, 8, 185)};
    Ready_HL = {selection, QColor(255, 255, 25)};
    Multiple_HL = {QColor(255, 0, 255), black};

    STATUS_WARN = QStringLiteral("background-color: rgb(200, 0, 0); color: white;");
    STATUS_NOTICE = QStringLiteral("background-color: rgb(240, 220, 30); color: black;");
    STATUS_OK = QStringLiteral("background-color: rgb(70, 240, 70); color: black;");
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(217,217,217); color: black;");
    Ready_Style = QStringLiteral("background-color: rgb(255, 240, 150); color: rgb(0, 0, 0);");

    const struct
    {
        QPalette::ColorRole role;
        QColor color;
    } roles[] = {
        {QPalette::Window, QColor(217, 217, 217)},       {QPalette::WindowText, black},
        {QPalette::Base, QColor(227, 227, 227)},         {QPalette::AlternateBase, QColor(207, 207, 207)},
        {QPalette::ToolTipBase, QColor(255, 255, 220)},  {QPalette::ToolTipText, black},
        {QPalette::PlaceholderText, QColor(100, 100, 100)}, {QPalette::Text, black},
        {QPalette::Button, QColor(207, 207, 207)},       {QPalette::ButtonText, black},
        {QPalette::BrightText, QColor(255, 255, 255)},   {QPalette::Light, QColor(255, 255, 255)},
        {QPalette::Midlight, QColor(255, 255, 255)},     {QPalette::Mid, QColor(255, 255, 255)},
        {QPalette::Dark, QColor(199, 199, 199)},         {QPalette::Shadow, QColor(11, 11, 11)},
        {QPalette::Highlight, selection},                {QPalette::HighlightedText, QColor(255, 255, 255)},
        {QPalette::Link, QColor(0, 0, 100)},             {QPalette::LinkVisited, QColor(0, 0, 100)},
    };
    for (const auto &entry : roles)
        palette.setColor(entry.role, entry.color);
    const QColor disabled(128, 128, 128);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Light, QColor(255, 255, 255));
}

const KovraThemeAbstract *CurrentTheme::s_theme = nullptr;

const KovraThemeAbstract &CurrentTheme::theme()
{
    // Built on first use: a palette needs the application object.
    static const LightNormalTheme initial;
    return s_theme ? *s_theme : initial;
}

void CurrentTheme::set_theme(const KovraThemeAbstract &theme)
{
    s_theme = &theme;
}
