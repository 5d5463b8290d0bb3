#include "ui/palettes.h"

#include <QRegularExpression>

#include <array>

namespace {

// The roles every theme sets, in this order, for all colour groups.
constexpr std::array<QPalette::ColorRole, 20> kRoles = {
    QPalette::Window,     QPalette::WindowText, QPalette::Base,        QPalette::AlternateBase,
    QPalette::ToolTipBase, QPalette::ToolTipText, QPalette::PlaceholderText, QPalette::Text,
    QPalette::Button,     QPalette::ButtonText, QPalette::BrightText,  QPalette::Light,
    QPalette::Midlight,   QPalette::Mid,        QPalette::Dark,        QPalette::Shadow,
    QPalette::Highlight,  QPalette::HighlightedText, QPalette::Link,   QPalette::LinkVisited};

// The disabled group then gets its own ButtonText, WindowText, Text and Light.
constexpr std::array<QPalette::ColorRole, 4> kDisabledRoles = {QPalette::ButtonText, QPalette::WindowText,
                                                               QPalette::Text, QPalette::Light};

QPalette build_palette(const std::array<QColor, 20> &colors, const std::array<QColor, 4> &disabled)
{
    QPalette palette;
    for (size_t i = 0; i < kRoles.size(); ++i)
        palette.setColor(kRoles[i], colors[i]);
    for (size_t i = 0; i < kDisabledRoles.size(); ++i)
        palette.setColor(QPalette::Disabled, kDisabledRoles[i], disabled[i]);
    return palette;
}

} // namespace

std::optional<ColorTuple> KovraThemeAbstract::color_pair(const QString &name) const
{
    const QHash<QString, const ColorTuple *> pairs = {
        {QStringLiteral("Active"), &Active}, {QStringLiteral("AdS"), &AdS},
        {QStringLiteral("OK"), &OK},         {QStringLiteral("DQ"), &DQ},
        {QStringLiteral("NiZ"), &NiZ},       {QStringLiteral("NaS"), &NaS},
        {QStringLiteral("Ready"), &Ready},   {QStringLiteral("Multiple"), &Multiple},
        {QStringLiteral("AdS_HL"), &AdS_HL}, {QStringLiteral("OK_HL"), &OK_HL},
        {QStringLiteral("DQ_HL"), &DQ_HL},   {QStringLiteral("NiZ_HL"), &NiZ_HL},
        {QStringLiteral("NaS_HL"), &NaS_HL}, {QStringLiteral("Ready_HL"), &Ready_HL},
        {QStringLiteral("Multiple_HL"), &Multiple_HL}};
    const ColorTuple *pair = pairs.value(name);
    if (!pair)
        return std::nullopt;
    return *pair;
}

DarkNormalTheme::DarkNormalTheme()
{
    id = 1;
    dark = true;
    RED = QColor(171, 10, 10);
    WHITE = QColor(230, 230, 230);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);
    Active = ColorTuple(QColor(5, 92, 0), QColor(230, 230, 230));
    AdS = ColorTuple(QColor(5, 92, 0), QColor(230, 230, 230));
    OK = ColorTuple(QColor(38, 48, 117), QColor(230, 230, 230));
    DQ = ColorTuple(QColor(135, 43, 43), QColor(230, 230, 230));
    NaS = ColorTuple(QColor(82, 82, 82), QColor(230, 230, 230));
    NiZ = ColorTuple(QColor(78, 0, 92), QColor(230, 230, 230));
    Ready = ColorTuple(QColor(111, 111, 0), QColor(230, 230, 230));
    Multiple = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    AdS_HL = ColorTuple(QColor(25, 77, 130), QColor(24, 224, 0));
    OK_HL = ColorTuple(QColor(25, 77, 130), QColor(174, 203, 255));
    DQ_HL = ColorTuple(QColor(25, 77, 130), QColor(255, 105, 105));
    NaS_HL = ColorTuple(QColor(25, 77, 130), QColor(158, 158, 158));
    NiZ_HL = ColorTuple(QColor(25, 77, 130), QColor(235, 125, 255));
    Ready_HL = ColorTuple(QColor(25, 77, 130), QColor(255, 255, 66));
    Multiple_HL = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(53, 53, 53); color: white;");
    Ready_Style = QStringLiteral("background-color: rgb(111, 111, 0); color: rgb(230, 230, 230);");
    palette = build_palette({
        QColor(53, 53, 53),
        QColor(230, 230, 230),
        QColor(30, 30, 30),
        QColor(33, 33, 33),
        QColor(90, 90, 90),
        QColor(200, 200, 200),
        QColor(127, 127, 127),
        QColor(230, 230, 230),
        QColor(53, 53, 53),
        QColor(230, 230, 230),
        QColor(193, 77, 77),
        QColor(70, 70, 70),
        QColor(60, 60, 60),
        QColor(45, 45, 45),
        QColor(35, 35, 35),
        QColor(20, 20, 20),
        QColor(25, 77, 130),
        QColor(230, 230, 230),
        QColor(156, 195, 255),
        QColor(156, 195, 255)
    }, {
        QColor(127, 127, 127),
        QColor(127, 127, 127),
        QColor(127, 127, 127),
        QColor(53, 53, 53)
    });
}

DarkExtremeContrastTheme::DarkExtremeContrastTheme()
{
    id = 2;
    dark = true;
    RED = QColor(220, 10, 10);
    WHITE = QColor(255, 255, 255);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);
    Active = ColorTuple(QColor(189, 235, 139), QColor(0, 0, 0));
    AdS = ColorTuple(QColor(189, 235, 139), QColor(0, 0, 0));
    OK = ColorTuple(QColor(202, 215, 255), QColor(0, 0, 0));
    DQ = ColorTuple(QColor(255, 150, 150), QColor(0, 0, 0));
    NaS = ColorTuple(QColor(200, 200, 200), QColor(0, 0, 0));
    NiZ = ColorTuple(QColor(78, 0, 92), QColor(255, 255, 255));
    Ready = ColorTuple(QColor(255, 240, 150), QColor(0, 0, 0));
    Multiple = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    AdS_HL = ColorTuple(QColor(25, 77, 130), QColor(5, 255, 5));
    OK_HL = ColorTuple(QColor(25, 77, 130), QColor(184, 201, 255));
    DQ_HL = ColorTuple(QColor(25, 77, 130), QColor(255, 105, 105));
    NaS_HL = ColorTuple(QColor(25, 77, 130), QColor(188, 188, 188));
    NiZ_HL = ColorTuple(QColor(25, 77, 130), QColor(235, 125, 255));
    Ready_HL = ColorTuple(QColor(25, 77, 130), QColor(255, 255, 60));
    Multiple_HL = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(30,30,30); color: white;");
    Ready_Style = QStringLiteral("background-color: rgb(255, 240, 150); color: rgb(0, 0, 0);");
    palette = build_palette({
        QColor(30, 30, 30),
        QColor(255, 255, 255),
        QColor(0, 0, 0),
        QColor(33, 33, 33),
        QColor(50, 50, 50),
        QColor(240, 240, 240),
        QColor(220, 220, 220),
        QColor(255, 255, 255),
        QColor(33, 33, 33),
        QColor(255, 255, 255),
        QColor(213, 27, 27),
        QColor(100, 100, 100),
        QColor(80, 80, 80),
        QColor(35, 35, 35),
        QColor(15, 15, 15),
        QColor(0, 0, 0),
        QColor(0, 28, 115),
        QColor(255, 255, 255),
        QColor(156, 195, 255),
        QColor(156, 195, 255)
    }, {
        QColor(127, 127, 127),
        QColor(127, 127, 127),
        QColor(127, 127, 127),
        QColor(53, 53, 53)
    });
}

LightNormalTheme::LightNormalTheme()
{
    id = 3;
    dark = false;
    RED = QColor(255, 0, 0);
    WHITE = QColor(255, 255, 255);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);
    Active = ColorTuple(QColor(189, 235, 139), QColor(0, 0, 0));
    AdS = ColorTuple(QColor(189, 235, 139), QColor(0, 0, 0));
    OK = ColorTuple(QColor(202, 215, 255), QColor(0, 0, 0));
    DQ = ColorTuple(QColor(255, 150, 150), QColor(0, 0, 0));
    NaS = ColorTuple(QColor(200, 200, 200), QColor(0, 0, 0));
    NiZ = ColorTuple(QColor(205, 171, 235), QColor(0, 0, 0));
    Ready = ColorTuple(QColor(255, 240, 150), QColor(0, 0, 0));
    Multiple = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    AdS_HL = ColorTuple(QColor(132, 158, 107), QColor(75, 253, 48));
    OK_HL = ColorTuple(QColor(132, 158, 107), QColor(0, 34, 138));
    DQ_HL = ColorTuple(QColor(132, 158, 107), QColor(209, 0, 0));
    NaS_HL = ColorTuple(QColor(132, 158, 107), QColor(79, 79, 79));
    NiZ_HL = ColorTuple(QColor(132, 158, 107), QColor(103, 8, 185));
    Ready_HL = ColorTuple(QColor(132, 158, 107), QColor(255, 255, 25));
    Multiple_HL = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(217,217,217); color: black;");
    Ready_Style = QStringLiteral("background-color: rgb(255, 240, 150); color: rgb(0, 0, 0);");
    palette = build_palette({
        QColor(217, 217, 217),
        QColor(0, 0, 0),
        QColor(227, 227, 227),
        QColor(207, 207, 207),
        QColor(255, 255, 220),
        QColor(0, 0, 0),
        QColor(100, 100, 100),
        QColor(0, 0, 0),
        QColor(207, 207, 207),
        QColor(0, 0, 0),
        QColor(255, 255, 255),
        QColor(255, 255, 255),
        QColor(255, 255, 255),
        QColor(255, 255, 255),
        QColor(199, 199, 199),
        QColor(11, 11, 11),
        QColor(132, 158, 107),
        QColor(255, 255, 255),
        QColor(0, 0, 100),
        QColor(0, 0, 100)
    }, {
        QColor(128, 128, 128),
        QColor(128, 128, 128),
        QColor(128, 128, 128),
        QColor(255, 255, 255)
    });
}

LightExtremeContrastTheme::LightExtremeContrastTheme()
{
    id = 4;
    dark = false;
    RED = QColor(255, 0, 0);
    WHITE = QColor(255, 255, 255);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);
    Active = ColorTuple(QColor(178, 255, 100), QColor(0, 0, 0));
    AdS = ColorTuple(QColor(178, 255, 100), QColor(0, 0, 0));
    OK = ColorTuple(QColor(179, 197, 252), QColor(0, 0, 0));
    DQ = ColorTuple(QColor(255, 120, 120), QColor(0, 0, 0));
    NaS = ColorTuple(QColor(200, 200, 200), QColor(0, 0, 0));
    NiZ = ColorTuple(QColor(193, 135, 245), QColor(0, 0, 0));
    Ready = ColorTuple(QColor(235, 235, 0), QColor(0, 0, 0));
    Multiple = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    AdS_HL = ColorTuple(QColor(29, 50, 122), QColor(35, 247, 2));
    OK_HL = ColorTuple(QColor(29, 50, 122), QColor(179, 197, 255));
    DQ_HL = ColorTuple(QColor(29, 50, 122), QColor(255, 97, 97));
    NaS_HL = ColorTuple(QColor(29, 50, 122), QColor(169, 169, 169));
    NiZ_HL = ColorTuple(QColor(29, 50, 122), QColor(193, 135, 245));
    Ready_HL = ColorTuple(QColor(29, 50, 122), QColor(255, 255, 50));
    Multiple_HL = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(240,240,240); color: black;");
    Ready_Style = QStringLiteral("background-color: rgb(240, 220, 30); color: rgb(0, 0, 0);");
    palette = build_palette({
        QColor(240, 240, 240),
        QColor(0, 0, 0),
        QColor(255, 255, 255),
        QColor(200, 200, 200),
        QColor(255, 255, 220),
        QColor(0, 0, 0),
        QColor(50, 50, 50),
        QColor(0, 0, 0),
        QColor(255, 255, 255),
        QColor(0, 0, 0),
        QColor(255, 255, 255),
        QColor(255, 255, 255),
        QColor(255, 255, 255),
        QColor(100, 100, 100),
        QColor(50, 50, 50),
        QColor(0, 0, 0),
        QColor(29, 50, 122),
        QColor(255, 255, 255),
        QColor(0, 0, 255),
        QColor(255, 0, 255)
    }, {
        QColor(105, 105, 105),
        QColor(105, 105, 105),
        QColor(105, 105, 105),
        QColor(255, 255, 255)
    });
}

namespace KovraThemes {

namespace {
const std::map<int, std::unique_ptr<KovraThemeAbstract>> &registry()
{
    static const std::map<int, std::unique_ptr<KovraThemeAbstract>> themes = [] {
        std::map<int, std::unique_ptr<KovraThemeAbstract>> m;
        m.emplace(KovraTheme::DARK_NORMAL, std::make_unique<DarkNormalTheme>());
        m.emplace(KovraTheme::DARK_EXTREME, std::make_unique<DarkExtremeContrastTheme>());
        m.emplace(KovraTheme::LIGHT_NORMAL, std::make_unique<LightNormalTheme>());
        m.emplace(KovraTheme::LIGHT_EXTREME, std::make_unique<LightExtremeContrastTheme>());
        return m;
    }();
    return themes;
}
} // namespace

const KovraThemeAbstract *get(int id)
{
    const auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second.get();
}

bool contains(int id)
{
    return registry().count(id) > 0;
}

} // namespace KovraThemes

const KovraThemeAbstract *CurrentTheme::s_theme = nullptr;
bool CurrentTheme::s_system_dark = false;

const KovraThemeAbstract &CurrentTheme::theme()
{
    if (!s_theme)
        s_theme = KovraThemes::get(KovraTheme::LIGHT_NORMAL);
    return *s_theme;
}

void CurrentTheme::set_theme(const KovraThemeAbstract &theme)
{
    s_theme = &theme;
}

bool CurrentTheme::system_dark()
{
    return s_system_dark;
}

void CurrentTheme::set_system_dark(bool dark)
{
    s_system_dark = dark;
}

int next_theme_id(std::optional<int> requested, const KovraThemeAbstract &current, bool system_dark)
{
    if (requested && *requested == KovraTheme::SYSTEM_DEFAULT)
        requested = system_dark ? KovraTheme::DARK_NORMAL : KovraTheme::LIGHT_NORMAL;
    const int currentId = current.id;
    if (requested ? *requested == KovraTheme::LIGHT_NORMAL : currentId == KovraTheme::DARK_NORMAL)
        return KovraTheme::LIGHT_NORMAL;
    if (requested ? *requested == KovraTheme::LIGHT_EXTREME : currentId == KovraTheme::LIGHT_NORMAL)
        return KovraTheme::LIGHT_EXTREME;
    if (requested ? *requested == KovraTheme::DARK_EXTREME : currentId == KovraTheme::LIGHT_EXTREME)
        return KovraTheme::DARK_EXTREME;
    return KovraTheme::DARK_NORMAL;
}

bool palette_is_dark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QString rewrite_link_colours(const QString &text, const QColor &color)
{
    static const QRegularExpression inlineColour(QStringLiteral("color: rgb\\(\\d*, \\d*, \\d*\\)"));
    const QString replacement =
        QStringLiteral("color: rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
    QString result = text;
    result.replace(inlineColour, replacement);
    return result;
}
