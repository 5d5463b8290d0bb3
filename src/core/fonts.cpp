/*
 * Names the two plain document families and loads the font files from the resources into Qt,
 * adding a substitution where a file's family is not called what the documents ask for.
 */
#include "core/fonts.h"

#include "core/app_context.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QtDebug>

namespace KovraFonts {

QString certificate()
{
    return QStringLiteral("DejaVu Sans");
}

QString list()
{
    return QStringLiteral("DejaVu Sans Mono");
}

void register_fonts()
{
    // The family each file must be known by; "" where the file's own family is that name.
    const std::pair<const char *, const char *> fonts[] = {
        {"fonts/EnglishTowne.ttf", "English Towne"}, {"fonts/Playball.ttf", "Playball"},
        {"fonts/DejaVuSans.ttf", ""},                {"fonts/DejaVuSans-Bold.ttf", ""},
        {"fonts/DejaVuSansMono.ttf", ""},            {"fonts/DejaVuSansMono-Bold.ttf", ""}};
    for (const auto &[file, family] : fonts) {
        const QString path = VelmorAppContext::get_resource(QString::fromLatin1(file));
        const int id = QFontDatabase::addApplicationFont(path);
        if (id == -1) {
            qCritical().noquote() << "Laden der Schriftart fehlgeschlagen: " + path;
            // One file that fails does not stop the rest from loading.
            continue;
        }
        qInfo().noquote() << "Schriftart geladen: " + path;
        const QStringList installed = QFontDatabase::applicationFontFamilies(id);
        const QString name = QLatin1String(family);
        // Three conditions: a name is wanted, the file gave a family for first() to return, and
        // the name is not among its families already.
        if (!name.isEmpty() && !installed.isEmpty() && !installed.contains(name))
            QFont::insertSubstitution(name, installed.first());
    }
}

} // namespace KovraFonts
