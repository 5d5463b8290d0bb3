// The Startwerk portal feed of the device page: login, portal race, the upload steps and the
// run times by hand and after every impulse.

#include "mainwindow/quistor/startwerk_livetiming.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/settings.h"
#include "database/database.h"
#include "mainwindow/quistor/livetiming_jobs.h"
#include "mainwindow/quistor/quistor_page.h"
#include "mainwindow/window_helpers.h"
#include "results/swlt_database.h"
#include "timing/heat.h"
#include "ui/palettes.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Sends the classes, participants, start list and run times of the chosen heat to the Startwerk
// portal and shows its replies. The login comes first: it fills the race box, and the chosen race
// is checked before the other requests go out. Widgets are read on the window's side, then a job
// on the thread pool talks to the portal through the shared client, and its result comes back to a
// slot that fills the reply fields. Settings such as race, grouping and info text travel inside
// the client's data and must be written there before the job starts. Uploads by hand answer with
// message boxes, while those after an impulse report mainly in a state line.
QVariantMap race_params(const Heat &race)
{
    return {{QStringLiteral(":wettkampf_id"), race.wettkampf_id}, {QStringLiteral(":lauf_nr"), race.lauf_nr}};
}

// Shared by the uploads of participants and start list, which both depend on a start list having
// been made.
QString ohne_startliste_text()
{
    return tr("Keine Wettkämpfer gefunden, bitte erst Startliste erstellen!");
}

// Used for the upload by hand and the one after an impulse, so a read error has the same words in
// both.
QString zeiten_lesefehler_text()
{
    return tr("Fehler beim Abrufen der Zeiten für das live timing");
}

// Every times row of the heat that has a starter, on the calling thread's connection.
QVariantList zeiten_rows(const Heat &race)
{
    // A select without a result becomes an empty list, so callers have one case for "no times";
    // database exceptions pass through to them. The rows are maps keyed by column name.
    return KovraDatabase::select(QStringLiteral("SELECT starter_id, gueltig, zeit, geraete_datum_start FROM zeiten "
                                                "WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr "
                                                "AND starter_id IS NOT NULL AND starter_id != ''"),
                                 race_params(race), KovraDatabase::ReturnType::Dict)
        .value_or(QVariantList());
}

} // namespace

// The client is held by a shared pointer because the jobs keep it too. The heat and the event box
// are references and must outlive this object, and runners_on_course is asked anew for each times
// upload.
StartwerkLivetiming::StartwerkLivetiming(QObject *parent, const WindowServices &services,
                                         const StartwerkWidgets &widgets, const QComboBox &chosen_event,
                                         std::shared_ptr<SwltWebservices> client, QThreadPool &pool, const Heat &heat,
                                         std::function<QList<int>()> runners_on_course)
    : QObject(parent),
      m_services(services),
      m_widgets(widgets),
      m_chosen_event(chosen_event),
      m_client(std::move(client)),
      m_pool(pool),
      m_heat(heat),
      m_runners_on_course(std::move(runners_on_course))
{
    // Just a first filling: swlt_tab_show puts the stored login of the event in its place when it
    // finds one.
    m_widgets.swltPasswortLineEdit->setText(
        settings::get(m_services.config, settings::startwerk::test_passwort));
    // The race box is refilled here with its signals blocked, so this stays.
    connect(m_widgets.comboBoxSwltRennen, &QComboBox::currentIndexChanged, this,
            user_action(m_services.boxes, "swlt_auswahl_rennen", [this] { swlt_auswahl_rennen(); }));
}

// Common way for the requests started by hand. fn runs on the pool, so callers read widgets and
// database beforehand and capture plain values. The job holds its own share of the client, which
// therefore lives until the request is done; an error text ends in a box.
void StartwerkLivetiming::start_swlt(const char *name, std::function<QVariant(SwltWebservices &)> fn,
                                   ResultSlot on_result)
{
    LivetimingJobs::start(
        *this, m_services.closing, m_pool, name, [client = m_client, fn = std::move(fn)] { return fn(*client); },
        std::move(on_result), [this](const QString &text) { m_services.boxes.show_error_message(text); });
}

void StartwerkLivetiming::swlt_tab_show()
{
    const StartwerkWidgets &f = m_widgets;
    const QString number = f.swltBewerbsnummerLineEdit->text();
    // A number that is neither empty nor the test number was filled in before or typed by the
    // user, and showing the tab again must not overwrite it.
    if (!number.isEmpty() && number != QLatin1String(Kovra::SWLT_TEST_BEWERBSNR))
        return;
    // The portal gets the heat's times, so its login is the heat's event's.
    const auto login = KovraDatabase::select(
        m_heat.is_chosen()
            ? QStringLiteral("SELECT v.startwerk_de_bewerbsnr, v.startwerk_de_passwort FROM veranstaltungen v "
                             "JOIN wettkaempfe w ON w.veranstaltungs_id = v.id WHERE w.id = :id")
            : QStringLiteral("SELECT startwerk_de_bewerbsnr, startwerk_de_passwort FROM veranstaltungen "
                             "WHERE id = :id"),
        {{QStringLiteral(":id"),
          m_heat.is_chosen() ? m_heat.wettkampf_id : QuistorPage::box_id(&m_chosen_event)}});
    // Without a matching event both fields keep what they hold.
    if (login && !login->isEmpty()) {
        // This query returns lists and not maps, so the values go by the order of the columns in
        // the SELECT: first the number, then the password. Both variants of the query must keep
        // that order.
        const QVariantList row = login->first().toList();
        f.swltBewerbsnummerLineEdit->setText(row.value(0).toString());
        f.swltPasswortLineEdit->setText(row.value(1).toString());
    }
}

// Builds the closing step shared by the requests by hand. The icons are refreshed for the steps
// whose progress the client's status records; info text and participant download leave them alone.
StartwerkLivetiming::ResultSlot StartwerkLivetiming::swlt_reply_slot(bool with_status_icons)
{
    return [this, with_status_icons](const QVariant &result) {
        // The text fields are filled before the message box opens, so the full answer can be read
        // while the box waits. The icons follow once it is closed.
        swlt_response_display(result);
        swlt_show_send_file_response(result);
        if (with_status_icons)
            swlt_update_status_icons();
    };
}

// Entry data from 1 upwards is a race. The entries "Bitte Rennen auswählen" and "Keine Rennen
// gefunden" carry 0, and an empty box also gives 0, so all three are refused.
bool StartwerkLivetiming::swlt_check_rennen() const
{
    if (m_widgets.comboBoxSwltRennen->currentData().toInt() >= 1)
        return true;
    m_services.boxes.show_error_message(tr("Es muss ein Rennen ausgewählt sein!"));
    return false;
}

// Classes and participants belong to the competition, so they pass with_run as false; start list
// and times belong to one run. A heat with competition 12 and run 0 thus passes for classes but is
// refused for times.
bool StartwerkLivetiming::swlt_check_race(bool with_run) const
{
    const Heat race = m_heat;
    if (race.wettkampf_id != 0 && (!with_run || race.lauf_nr != 0))
        return true;
    m_services.boxes.show_error_message(
        with_run ? tr("Auf der Seite Quistor - System muss eine Disziplin und ein Durchgang ausgewählt sein!")
                 : tr("Auf der Seite Quistor - System muss eine Disziplin ausgewählt sein!"));
    return false;
}

void StartwerkLivetiming::swlt_login()
{
    const QString bewerbs_nr = m_widgets.swltBewerbsnummerLineEdit->text();
    const QString passwort = m_widgets.swltPasswortLineEdit->text();
    if (bewerbs_nr.isEmpty() || passwort.isEmpty()) {
        m_services.boxes.show_error_message(tr("Die Felder Bewerbsnummer und Passwort müssen alle gefüllt sein!"));
        return;
    }
    // Number and password are captured as they were when sent. The password stored afterwards is
    // therefore the one the portal saw, even if the fields were edited meanwhile.
    start_swlt(
        "login_live_timing",
        [bewerbs_nr, passwort](SwltWebservices &client) {
            return QVariant(client.login_live_timing(bewerbs_nr, passwort));
        },
        [this, bewerbs_nr, passwort](const QVariant &result) {
            swlt_response_display(result);
            // Only a password the portal accepted replaces the stored one.
            if (m_client->status().logged_in_bewerb == bewerbs_nr) {
                // A failure to store the password is reported but does not undo the login: the
                // race box and the icons are still brought up to date below.
                try {
                    SwltDatabase::store_passwort(bewerbs_nr, passwort);
                } catch (const KovraDatabaseException &error) {
                    m_services.boxes.show_error_message(error.message);
                }
            }
            swlt_process_login_response();
            swlt_update_status_icons();
        });
}

// Refills the race box from the names the client holds and tries to keep the race chosen before.
// It also runs after a refused login and then shows whatever names the client has.
void StartwerkLivetiming::swlt_process_login_response()
{
    QComboBox *rennen = m_widgets.comboBoxSwltRennen;
    const QVariant chosen = rennen->currentData();
    // -1 matches no entry, so a box that was still empty ends on the first entry.
    const int remembered = chosen.isValid() ? chosen.toInt() : -1;
    {
        // Clearing and filling change the current index several times, and each change would write
        // a passing race number into the client. The call after this block hands over the final
        // choice once.
        const QSignalBlocker blocker(rennen);
        rennen->clear();
        const QStringList names = m_client->swlt_data().Veranstaltungen;
        if (names.isEmpty()) {
            rennen->addItem(tr("Keine Rennen gefunden"), 0);
        } else {
            rennen->addItem(tr("Bitte Rennen auswählen"), 0);
            // The race number is the place in the portal's list counted from 1, which keeps 0 free
            // for the entry without a race.
            for (int i = 0; i < names.size(); ++i)
                rennen->addItem(names.at(i), i + 1);
            // With race 3 chosen and five names it is found again. With just two names findData
            // gives -1, which max turns into 0, the request to choose a race.
            rennen->setCurrentIndex(std::max(0, rennen->findData(remembered)));
        }
    }
    swlt_auswahl_rennen();
    QComboBox *gruppierung = m_widgets.comboBoxSwltGruppierung;
    // Adds the one grouping when the box has no entry with data selected; a second login finds it
    // selected and adds no double.
    if (!gruppierung->currentData().isValid()) {
        gruppierung->addItem(QStringLiteral("Kategorie"), QStringLiteral("Kategorie"));
        gruppierung->setCurrentIndex(gruppierung->count() - 1);
    }
}

// Writes the choice into the client's data, where later requests find it: race 3 becomes "3", and
// an entry without a race becomes an empty text, so an earlier race does not stay set.
void StartwerkLivetiming::swlt_auswahl_rennen()
{
    QComboBox *rennen = m_widgets.comboBoxSwltRennen;
    const int nr = rennen->currentData().toInt();
    m_client->update_data([nr](SwltStruct &data) { data.VeranstNr = nr >= 1 ? QString::number(nr) : QString(); });
    WindowHelpers::combobox_adjust_label_styling(rennen);
}

// Takes one copy of the status, so the five boxes show the same moment even while a job goes on
// working with the client. They mirror what the client recorded, not what was clicked.
void StartwerkLivetiming::swlt_update_status_icons()
{
    const SwltStatus status = m_client->status();
    m_widgets.checkBoxSwltLogin->setChecked(!status.logged_in_bewerb.isEmpty());
    m_widgets.checkBoxSwltConfig->setChecked(status.config_sent);
    m_widgets.checkBoxSwltClasses->setChecked(status.klassen_sent);
    m_widgets.checkBoxSwltParticipants->setChecked(status.teilnehmer_sent);
    m_widgets.checkBoxSwltStartlist->setChecked(status.startliste_sent);
}

// The request itself has no parameters: what it sends comes from the client's data, so the
// settings of the page are written there before the job starts.
void StartwerkLivetiming::swlt_start_livetiming()
{
    if (!swlt_check_rennen())
        return;
    const StartwerkWidgets &f = m_widgets;
    const QAbstractButton *typ = m_widgets.typ_zeiten->checkedButton();
    m_client->update_data([&f, typ](SwltStruct &data) {
        data.Durchgaenge = QString::number(f.spinBoxSwltDurchgaenge->value());
        // Without a checked button the kind of times in the client's data stays as it was.
        if (typ)
            data.TypZeiten = typ == f.radioButtonSwltTypZeitenBest ? QStringLiteral("best") : QStringLiteral("add");
        data.Gruppierung = f.comboBoxSwltGruppierung->currentData().toString();
        data.InfoText = f.swltInfotextLineEdit->text();
    });
    start_swlt(
        "start_live_timing", [](SwltWebservices &client) { return QVariant(client.start_live_timing()); },
        swlt_reply_slot(true));
}

// Sends the age groups found in the start list of the whole competition, in the order in which
// they start. Groups without a runner there do not appear.
void StartwerkLivetiming::swlt_send_klassen()
{
    if (!swlt_check_rennen() || !swlt_check_race(false))
        return;
    // A runner without age group comes first, with an empty id and name.
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT v.wettkampf_altersklassen_id, v.wettkampf_altersklasse FROM v_startliste v "
                       "LEFT JOIN wettkampf_altersklassen wak ON wak.id = v.wettkampf_altersklassen_id "
                       "WHERE v.wettkampf_id = :wettkampf_id "
                       "GROUP BY v.wettkampf_altersklassen_id, v.wettkampf_altersklasse "
                       "ORDER BY MIN(wak.startreihenfolge_a), v.wettkampf_altersklassen_id"),
        {{QStringLiteral(":wettkampf_id"), m_heat.wettkampf_id}}, KovraDatabase::ReturnType::Dict);
    // A missing result and an empty one are treated alike: nothing goes to the portal, and the
    // user is asked to make a start list first.
    if (!rows || rows->isEmpty()) {
        m_services.boxes.show_error_message(tr("Keine Altersklassen gefunden, bitte erst Startliste erstellen!"));
        return;
    }
    // The text is built in the capture, thus before the job starts; the job carries a finished
    // string and needs no database connection.
    start_swlt(
        "send_klassen",
        [daten = SwltDateien::klassen(*rows)](SwltWebservices &client) { return QVariant(client.send_klassen(daten)); },
        swlt_reply_slot(true));
}

// Sends the runners of the whole competition in the order of their bibs, so a chosen run is not
// needed.
void StartwerkLivetiming::swlt_send_teilnehmer()
{
    if (!swlt_check_rennen() || !swlt_check_race(false))
        return;
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT geschlecht, wettkampf_altersklassen_id, starter_id, startnummer, name, jahrgang, "
                       "verband, verein FROM v_startliste WHERE wettkampf_id = :wettkampf_id ORDER BY startnummer"),
        {{QStringLiteral(":wettkampf_id"), m_heat.wettkampf_id}}, KovraDatabase::ReturnType::Dict);
    if (!rows || rows->isEmpty()) {
        m_services.boxes.show_error_message(ohne_startliste_text());
        return;
    }
    start_swlt(
        "send_teilnehmer",
        [daten = SwltDateien::teilnehmer(*rows)](SwltWebservices &client) {
            return QVariant(client.send_teilnehmer(daten));
        },
        swlt_reply_slot(true));
}

// Sends the order of one run. The first run goes by bib; for run 3 the query uses startposition_3
// both as filter and as order, since arg fills both places of %1. The number becomes part of a
// column name and cannot be bound as a parameter, so clamp keeps it between 2 and MAX_LAEUFE.
void StartwerkLivetiming::swlt_send_startliste()
{
    if (!swlt_check_rennen() || !swlt_check_race(true))
        return;
    // A copy, so the query and the run number sent to the portal belong to the same heat.
    const Heat race = m_heat;
    // Runs after the first hold only the runners with a start position in that run.
    const QString sql =
        race.lauf_nr == 1
            ? QStringLiteral("SELECT starter_id FROM v_startliste WHERE wettkampf_id = :wettkampf_id "
                             "ORDER BY startnummer")
            : QStringLiteral("SELECT starter_id FROM v_startliste WHERE wettkampf_id = :wettkampf_id "
                             "AND startposition_%1 < 9999 ORDER BY startposition_%1")
                  .arg(std::clamp(race.lauf_nr, 2, Kovra::MAX_LAEUFE));
    QStringList ids;
    // After a read error the list stays empty, and the check below ends the method before anything
    // is sent.
    try {
        const auto rows = KovraDatabase::select(sql, {{QStringLiteral(":wettkampf_id"), race.wettkampf_id}});
        for (const QVariant &id : rows.value_or(QVariantList()))
            ids << id.toString();
    } catch (const KovraDatabaseException &) {
        m_services.boxes.show_error_message(tr("Fehler beim Abrufen der Startliste für das live timing"));
    }
    if (ids.isEmpty()) {
        m_services.boxes.show_error_message(ohne_startliste_text());
        return;
    }
    // One id on each line, in start order: 7, 3 and 12 become "7", "3" and "12" on three lines.
    // The order of the lines carries the start order, so the ids must not be sorted again.
    start_swlt(
        "send_startliste",
        [dg = QString::number(race.lauf_nr), daten = ids.join(QLatin1Char('\n'))](SwltWebservices &client) {
            return QVariant(client.send_startliste(dg, daten));
        },
        swlt_reply_slot(true));
}

// Builds the times text for the upload by hand. No value means that the user declined to send; a
// list without times is still a value and goes out.
std::optional<QString> StartwerkLivetiming::swlt_zeiten_datei() const
{
    QVariantList rows;
    try {
        rows = zeiten_rows(m_heat);
    } catch (const KovraDatabaseException &) {
        m_services.boxes.show_error_message(zeiten_lesefehler_text());
    }
    if (rows.isEmpty()) {
        const int answer = m_services.boxes.msg_box(
            QMessageBox::Warning, tr("Keine Laufzeiten gefunden"),
            tr("Für das gewählte Rennen wurden keine Laufzeiten gefunden.") + QLatin1Char('\n')
                + tr("Soll eine leere Laufzeitenliste gesendet werden?"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        // Cancel is the preset answer, so an empty list goes to the portal just after a deliberate
        // OK.
        if (answer != QMessageBox::Ok)
            return std::nullopt;
    }
    // Besides the stored rows the text takes in who is on course now and the present time of day,
    // so two calls with the same rows can differ.
    return SwltDateien::zeiten(rows, m_runners_on_course(), m_services.seams.clock().time());
}

// Has two ways. With show_result the times are read here, an empty run is asked about and the
// reply comes in a box. Without it the job reads the times itself, asks nothing and leaves the
// outcome to the two auto-send methods.
void StartwerkLivetiming::swlt_send_laufzeiten(bool show_result)
{
    if (!swlt_check_rennen() || !swlt_check_race(true))
        return;
    // Taken before the job starts, so the times go to the run they were read for even if another
    // one is chosen meanwhile.
    const QString dg = QString::number(m_heat.lauf_nr);
    if (show_result) {
        const std::optional<QString> datei = swlt_zeiten_datei();
        if (!datei)
            return;
        start_swlt(
            "send_zeiten", [dg, daten = *datei](SwltWebservices &client) { return QVariant(client.send_zeiten(dg, daten)); },
            swlt_reply_slot(false));
        return;
    }
    // After every impulse: the run's times are read beside the upload, on the portal's thread,
    // so the window's share stays the same however many times the run holds. A run without
    // times sends nothing.
    LivetimingJobs::start(
        *this, m_services.closing, m_pool, "send_zeiten",
        [client = m_client, dg, db_file = m_services.db_path, heat = m_heat, on_course = m_runners_on_course(),
         jetzt = m_services.seams.clock().time()] {
            QVariantList rows;
            try {
                // The job runs on another thread, and a Qt database connection may be used just in
                // the thread that made it, so it opens its own for reading. The connection closes
                // at the end of the try block, before the upload, and is not held while the portal
                // answers.
                const KovraReadConnection connection(db_file);
                rows = zeiten_rows(heat);
            } catch (const KovraDatabaseException &) {
                throw KovraApplicationError(zeiten_lesefehler_text());
            }
            // The invalid value tells the result slot that nothing was sent; it then counts
            // neither as a success nor as a failure.
            if (rows.isEmpty())
                return QVariant();
            // The runners on course and the time were taken when the job was made, while the rows
            // are read when it runs. They can therefore include a time stored in between.
            return QVariant(client->send_zeiten(dg, SwltDateien::zeiten(rows, on_course, jetzt)));
        },
        [this](const QVariant &result) {
            if (result.isValid())
                swlt_auto_send_succeeded(result);
        },
        [this](const QString &text) { swlt_auto_send_failed(text); });
}

// A finished request is not yet an accepted one: the portal may answer with a refusal. Such a
// reply is shown in the fields and then goes the same way as a request that failed.
void StartwerkLivetiming::swlt_auto_send_succeeded(const QVariant &result)
{
    swlt_response_display(result);
    const QString raw = result.toMap().value(QStringLiteral("raw")).toString();
    // The same test for "ok" at the start as in swlt_show_send_file_response; both must agree on
    // what counts as accepted.
    if (!raw.startsWith(QLatin1String("ok"))) {
        swlt_auto_send_failed(tr("Antwort des Portals: ") + raw);
        return;
    }
    m_auto_send.succeeded(m_services.seams.clock());
    swlt_show_auto_send_state();
}

void StartwerkLivetiming::swlt_auto_send_failed(const QString &text)
{
    // While the portal is out of reach only the first failed upload after the impulses asks for
    // attention; the rest would bury the finish line under boxes. The state line tells them all.
    const bool show = m_auto_send.failed(m_services.seams.clock(), text);
    // The state line changes before the box opens, so it is already right while the box waits for
    // an answer.
    swlt_show_auto_send_state();
    if (show)
        m_services.boxes.show_error_message(text);
}

// Text and colour both come from m_auto_send, so a success or failure has to be recorded there
// before this is called.
void StartwerkLivetiming::swlt_show_auto_send_state()
{
    QLabel *label = m_widgets.labelSwltStatus;
    label->setText(m_auto_send.state_text());
    label->setStyleSheet(m_auto_send.failing() ? CurrentTheme::theme().STATUS_WARN
                                                          : CurrentTheme::theme().STATUS_OK);
}

// Makes the same checks as the upload by hand but gives up silently, since a box after every
// impulse would disturb the timing. It also asks whether the client is ready, which the upload by
// hand does not.
void StartwerkLivetiming::swlt_auto_send_laufzeiten()
{
    const Heat race = m_heat;
    if (m_widgets.comboBoxSwltRennen->currentData().toInt() < 1 || race.wettkampf_id == 0
        || race.lauf_nr == 0 || !m_client->is_ready())
        return;
    swlt_send_laufzeiten(false);
}

// An empty text is refused here, while swlt_start_livetiming takes the same field as it is.
void StartwerkLivetiming::swlt_send_infotext()
{
    if (!swlt_check_rennen())
        return;
    const QString text = m_widgets.swltInfotextLineEdit->text();
    if (text.isEmpty()) {
        m_services.boxes.show_error_message(tr("Das Feld Infotext muss gefüllt sein!"));
        return;
    }
    // send_info has no parameter and takes the text from the client's data, so this must happen
    // before the job starts.
    m_client->update_data([text](SwltStruct &data) { data.InfoText = text; });
    start_swlt(
        "send_info", [](SwltWebservices &client) { return QVariant(client.send_info()); },
        swlt_reply_slot(false));
}

// The downloaded participants end up in the client, from where swlt_response_display reads them
// for the reply field.
void StartwerkLivetiming::swlt_get_teilnehmer()
{
    if (!swlt_check_rennen())
        return;
    start_swlt(
        "get_teilnehmer", [](SwltWebservices &client) { return QVariant(client.get_teilnehmer()); },
        swlt_reply_slot(false));
}

// Writes the whole reply into the large field: duration, headers, raw text and then the data the
// client holds. It opens no box, so the uploads after an impulse can use it too. A duration of
// 0.128 shows as "0.13s", and a missing one as "0.00s".
void StartwerkLivetiming::swlt_response_display(const QVariant &result)
{
    const QVariantMap reply = result.toMap();
    const SwltStruct data = m_client->swlt_data();
    const SwtnStruct teilnehmer = m_client->swlt_teilnehmer();
    QStringList lines{QStringLiteral("Responsezeit: %1s").arg(reply.value(QStringLiteral("elapsed")).toDouble(), 0, 'f', 2)};
    const QVariantMap headers = reply.value(QStringLiteral("headers")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        lines << it.key() + QStringLiteral(": ") + it.value().toString();
    lines << reply.value(QStringLiteral("raw")).toString() << data.text() << teilnehmer.text();
    m_widgets.plainTextEditSwltResponse->setPlainText(lines.join(QLatin1Char('\n')));
    // The kind of reply decides whose error text is shown as the last answer. A reply of another
    // kind leaves the earlier text standing.
    const QString type = reply.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("data"))
        m_widgets.plainTextEditSwltLetzteAntwort->setPlainText(data.Fehlermeldung);
    else if (type == QLatin1String("teilnehmer"))
        m_widgets.plainTextEditSwltLetzteAntwort->setPlainText(teilnehmer.Fehlermeldung);
}

// Only the start of the raw text decides, so an "ok" followed by more still counts as success.
// Anything else, an empty reply included, is shown as a warning with the portal's own words.
void StartwerkLivetiming::swlt_show_send_file_response(const QVariant &result)
{
    const QString raw = result.toMap().value(QStringLiteral("raw")).toString();
    if (raw.startsWith(QLatin1String("ok")))
        m_services.boxes.msg_box(QMessageBox::Information, tr("Information"), tr("Antwort: OK"), QMessageBox::Ok);
    else
        m_services.boxes.msg_box(QMessageBox::Warning, tr("Fehler"), raw, QMessageBox::Ok);
}
