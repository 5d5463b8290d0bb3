/*
 * Keeps track of the heat being timed and of the moment each heat was first chosen. choose()
 * changes the heat in memory and then writes it to the local configuration; restore() reads it
 * back, checks it against the race in the database and the current day, and only then takes it
 * over. The moment of the choice travels with the Heat and gives earliest_start_on() its lower
 * limit for starts.
 */
#include "timing/heat.h"

#include "core/config.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/settings.h"
#include "database/database.h"

#include <QtDebug>

qint64 Heat::earliest_start_on(const QDate &day) const
{
    if (!chosen_at.isValid() || chosen_at.date() != day)
        return 0;
    // Milliseconds times ten give stamps of 1/10000 s: 08:30 is 30600000 ms and becomes 306000000.
    return qint64(chosen_at.time().msecsSinceStartOfDay()) * 10;
}

HeatChoice::HeatChoice(KovraConfig &config, Clock clock) : m_config(config), m_clock(std::move(clock)) {}

bool HeatChoice::choose(int wettkampf_id, int lauf_nr)
{
    if (m_current.is_same(wettkampf_id, lauf_nr))
        return false;
    const QPair<int, int> key(wettkampf_id, lauf_nr);
    // Going back to a heat must not move its moment: run 1 chosen at 09:00, run 2 at 10:00 and run
    // 1 again at 10:05 still has 09:00, so its starts since then keep counting.
    if (!m_chosen.contains(key))
        m_chosen.insert(key, m_clock());
    m_current = Heat{wettkampf_id, lauf_nr, m_chosen.value(key)};
    qInfo().noquote() << QStringLiteral("Zeitnahme für Wettkampf %1, Lauf %2").arg(wettkampf_id).arg(lauf_nr);
    store();
    return true;
}

bool HeatChoice::restore()
{
    // Read into a local heat, so a failed read or check leaves the current one as it was.
    Heat stored;
    try {
        stored.wettkampf_id = settings::get(m_config, settings::zeitnahme::wettkampf_id);
        stored.lauf_nr = settings::get(m_config, settings::zeitnahme::lauf_nr);
        stored.chosen_at = settings::get(m_config, settings::zeitnahme::gewaehlt_um);
    } catch (const KovraError &error) {
        qWarning().noquote() << "Die gespeicherte Wahl des Laufs ist unlesbar: " + error.message;
        return false;
    }
    if (!stored.is_chosen())
        return false;
    const QVariant laeufe = KovraDatabase::select_one_field(QStringLiteral("SELECT laeufe FROM wettkaempfe WHERE id = :id"),
                                                            {{QStringLiteral(":id"), stored.wettkampf_id}});
    // A deleted race gives no value. A stored count of 0 still allows run 1.
    if (!laeufe.isValid() || stored.lauf_nr > std::max(1, laeufe.toInt())) {
        qInfo().noquote() << QStringLiteral("Der gespeicherte Lauf %1 von Wettkampf %2 besteht nicht mehr")
                                 .arg(stored.lauf_nr)
                                 .arg(stored.wettkampf_id);
        return false;
    }
    if (stored.chosen_at.date() != m_clock().date()) {
        qInfo().noquote() << QStringLiteral("Lauf %1 von Wettkampf %2 wurde nicht heute gewählt und wird nicht "
                                            "wiederhergestellt")
                                 .arg(stored.lauf_nr)
                                 .arg(stored.wettkampf_id);
        m_earlier = stored;
        return false;
    }
    m_current = stored;
    // Entered here as well, so that leaving this heat and choosing it again keeps the stored
    // moment instead of taking a new one.
    m_chosen.insert(QPair<int, int>(stored.wettkampf_id, stored.lauf_nr), stored.chosen_at);
    qInfo().noquote() << QStringLiteral("Zeitnahme für Wettkampf %1, Lauf %2 wiederhergestellt")
                             .arg(stored.wettkampf_id)
                             .arg(stored.lauf_nr);
    return true;
}

void HeatChoice::store() const
{
    // A failure in any of these steps skips the rest, but the heat in memory stays chosen and
    // timing goes on with it.
    try {
        settings::set(m_config, settings::zeitnahme::wettkampf_id, m_current.wettkampf_id);
        settings::set(m_config, settings::zeitnahme::lauf_nr, m_current.lauf_nr);
        settings::set(m_config, settings::zeitnahme::gewaehlt_um, m_current.chosen_at);
        m_config.save();
    } catch (const KovraError &error) {
        qWarning().noquote() << "Die Wahl des Laufs konnte nicht gespeichert werden: " + error.message;
    }
}

QString HeatChoice::describe(const Heat &heat)
{
    if (!heat.is_chosen())
        return QString();
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT v.bezeichnung, v.bezeichnung_kurz, w.name, w.disziplin FROM wettkaempfe w "
                       "LEFT JOIN veranstaltungen v ON v.id = w.veranstaltungs_id WHERE w.id = :id"),
        {{QStringLiteral(":id"), heat.wettkampf_id}});
    const QString run = QString::number(heat.lauf_nr) + tr(". Lauf");
    if (!rows || rows->isEmpty())
        return run;
    const QVariantList row = rows->first().toList();
    const QString kurz = row.value(1).toString();
    const QString disziplin = row.value(3).toString();
    // Without a short name the first 25 characters of the event's full name are used, and the
    // brackets are left out when the race has no discipline.
    return QStringList{kurz.isEmpty() ? row.value(0).toString().left(25) : kurz,
                       disziplin.isEmpty() ? row.value(2).toString()
                                           : row.value(2).toString() + QStringLiteral(" (") + disziplin + QLatin1Char(')'),
                       run}
        .join(QStringLiteral(", "));
}
