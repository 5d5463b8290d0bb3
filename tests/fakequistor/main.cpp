// The fake timing device as a program of its own, to try Velmor by hand without hardware: the
// device's HTTP API and websocket on 127.0.0.1 (ports 18080 and 18081 unless two other ports are
// given; 0 lets the system choose), driven by commands typed on standard input. As the local
// simulator it also makes a start or a finish when a client sends "START" or "STOP".

#include "support/fakecommandline.h"
#include "support/fakequistor.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void print(const QString &text)
{
    out() << text << Qt::endl;
}

void print_event(const QString &what, const FakeQuistor::Event &event)
{
    print(QStringLiteral("%1: Station %2, Index %3, Name \"%4\", Zeitstempel %5")
              .arg(what, event.c, event.i, event.n, event.m));
}

const QString kHelp = QStringLiteral(
    "Befehle: start | finish | split [2|4|8|16|32|64] | queue <Name> | battery <Prozent> | clock unset | "
    "clock set | stall [<Pfad> [<Aktion>]] | stall off | drop | refuse | refuse off | swallow | swallow off | reset | "
    "takt <ms> <auf der Strecke> [<erste Startnummer>] | takt off | frame <Text> | quit");

const QString kUsage = QStringLiteral(
    "Aufruf: fake_quistor [<HTTP-Port> <Websocket-Port>]\n"
    "Spielt das Quistor-Zeitnahmegerät auf 127.0.0.1, ohne Angabe auf den Ports 18080 und 18081; der Port 0\n"
    "lässt das System einen freien Port wählen. Die Befehle werden auf der Standardeingabe getippt:\n")
    + kHelp;

// A port from the command line, 0 to 65535.
std::optional<quint16> port(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok && value <= 65535 ? std::optional<quint16>(quint16(value)) : std::nullopt;
}

// A race day at a steady pace: in every period a runner finishes and the next one starts, with
// the given number on course (they start first, half a period apart). Each starter is queued with
// the next bib beforehand, so the program sees start numbers.
class Takt
{
public:
    explicit Takt(FakeQuistor &fake) : m_fake(fake)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
    }

    void start(int period_ms, int on_course, int first_bib)
    {
        m_on_course = on_course;
        m_next_bib = first_bib;
        m_finish_next = false;
        m_timer.start(std::max(1, period_ms / 2));
    }
    void stop() { m_timer.stop(); }

private:
    void step()
    {
        if (m_finish_next && int(m_fake.on_course().size()) >= m_on_course) {
            print_event("Ziel", m_fake.trigger_finish());
        } else {
            m_fake.queue(QString::number(m_next_bib++));
            print_event("Start", m_fake.trigger_start());
        }
        m_finish_next = !m_finish_next;
    }

    FakeQuistor &m_fake;
    QTimer m_timer;
    int m_on_course = 0;
    int m_next_bib = 1;
    bool m_finish_next = false;
};

// One typed command; false for "quit".
bool run(FakeQuistor &fake, Takt &takt, const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == QLatin1String("quit"))
        return false;
    if (command == QLatin1String("start"))
        print_event("Start", fake.trigger_start());
    else if (command == QLatin1String("finish"))
        print_event("Ziel", fake.trigger_finish());
    else if (command == QLatin1String("split"))
        print_event("Zwischenzeit", fake.trigger_intermediate(words.value(1, QStringLiteral("2"))));
    else if (command == QLatin1String("queue") && words.size() == 2)
        fake.queue(words.at(1));
    else if (command == QLatin1String("battery") && words.size() == 2)
        fake.set_system_key(QStringLiteral("battery_level"), words.at(1));
    else if (command == QLatin1String("clock") && words.size() == 2)
        fake.set_clock_unset(words.at(1) == QLatin1String("unset"));
    else if (command == QLatin1String("stall") && words.value(1) == QLatin1String("off"))
        fake.clear_faults();
    else if (command == QLatin1String("stall"))
        fake.set_fault(words.value(1, QStringLiteral("*")), words.value(2, QStringLiteral("*")),
                       FakeQuistor::Fault::stall());
    else if (command == QLatin1String("drop"))
        fake.drop_websocket_clients();
    // A WLAN that is gone for a while: no websocket client gets through.
    else if (command == QLatin1String("swallow"))
        fake.swallow_websocket(words.value(1) != QLatin1String("off"));
    else if (command == QLatin1String("reset"))
        fake.reset_index();
    else if (command == QLatin1String("refuse"))
        fake.refuse_websocket_clients(words.value(1) != QLatin1String("off"));
    else if (command == QLatin1String("takt") && words.value(1) == QLatin1String("off"))
        takt.stop();
    else if (command == QLatin1String("takt") && (words.size() == 3 || words.size() == 4) && words.at(1).toInt() > 0
             && words.at(2).toInt() >= 0)
        takt.start(words.at(1).toInt(), words.at(2).toInt(), words.value(3, QStringLiteral("1")).toInt());
    // Any text as a websocket frame, as a broken device would send it.
    else if (command == QLatin1String("frame") && words.size() > 1)
        fake.send_frames({line.trimmed().mid(command.size()).trimmed()});
    else if (!command.isEmpty())
        print(kHelp);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (const std::optional<int> status = FakeCommandLine::check_options(args, kUsage))
        return *status;
    if (args.size() != 0 && args.size() != 2)
        return FakeCommandLine::wrong_call(QStringLiteral("Es werden keine oder zwei Ports erwartet."), kUsage);
    const std::optional<quint16> http_port = args.isEmpty() ? std::optional<quint16>(18080) : port(args.at(0));
    const std::optional<quint16> ws_port = args.isEmpty() ? std::optional<quint16>(18081) : port(args.at(1));
    if (!http_port || !ws_port)
        return FakeCommandLine::wrong_call(QStringLiteral("Ein Port ist eine Zahl von 0 bis 65535."), kUsage);
    FakeQuistor fake(*http_port, *ws_port);
    if (!fake.listening()) {
        QTextStream(stderr) << "Die Ports " << *http_port << " und " << *ws_port << " sind nicht frei." << Qt::endl;
        return 1;
    }
    print(QStringLiteral("Fake-Quistor läuft. Für \"kovra.ini.local\" im Datenordner:"));
    print(QStringLiteral("[Quistor]"));
    print(QStringLiteral("host = ") + fake.host());
    print(QStringLiteral("websocket_url = ") + fake.websocket_url());
    print(QStringLiteral("simulator_address = ") + fake.simulator_address());
    print(QStringLiteral("qsr_key = ") + QLatin1String(FakeQuistor::test_qsr_key));
    print(QString());
    print(kHelp);

    Takt takt(fake);
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // End of input: the fake keeps serving until it is stopped.
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!run(fake, takt, line)) {
                app.quit();
                return;
            }
        }
    });
    return app.exec();
}
