#pragma once
// What the main window shares with the controllers of its feature groups. A controller gets
// this and the form pages it works on, never the window itself.

#include <QString>

#include <functional>
#include <memory>

class KovraConfig;
class KovraWebservices;
class MessageBoxes;
class QThreadPool;
class QWidget;
class SwltWebservices;
class TableServices;
struct TimesChange;
struct WindowSeams;

// The pages of the window's page stack, in their order.
enum class Page {
    Quistor = 0,
    Veranstaltungen = 1,
    Teilnehmer = 2,
    Ergebnisse = 3,
    Urkunden = 4,
    Sql = 5,
    Datenbank = 6,
    Startseite = 7,
    DbSchema = 8,
    Punktelisten = 9,
};

// The Startwerk portal client of the window, shared by the device page's feed and the
// participant import, and the pool that runs its calls one at a time.
struct SwltService
{
    std::shared_ptr<SwltWebservices> client;
    QThreadPool *pool = nullptr;
};

struct WindowServices
{
    // The parent of the groups' dialogs; closing it ends the program.
    QWidget &window;
    KovraConfig &config;
    // The per-user data folder, the program's folder in the documents (the export folder: every
    // file the program writes goes there unless the user chooses another) and the race database file.
    QString data_path;
    QString user_data_path;
    QString db_path;
    WindowSeams &seams;
    const MessageBoxes &boxes;
    const TableServices &tables;
    std::function<void(Page)> show_page;
    // A text in the window's status bar for 10 s: what an action wrote and where, or what it did.
    std::function<void(const QString &)> show_status;
    // Opens a page of the program by its internal link ("/wkv/veranstaltungen").
    std::function<void(const QString &)> open_link;
    // True once the window has begun to close: timer and worker slots then return at once.
    std::function<bool()> closing;
    // The web client; workers keep it by this pointer.
    std::function<std::shared_ptr<KovraWebservices>()> webservices;
    SwltService swlt;
    // Shows a text in the status bar until it is replaced; an empty text clears it.
    std::function<void(const QString &)> status_text;
    // The first steps of closing, for an action that replaces the database and then ends the
    // program: from here on no impulse of the device is taken (the device keeps them for the
    // next start) and no timer or worker touches the database. Waits, with a box after a second,
    // until the device's writer, every worker and the checkpointer let go of the database file;
    // false when one still holds it after the wait.
    std::function<bool()> begin_closing;
    // The one way a group changes the timing tables: the device's writer stores the change in
    // order with the impulses (see Intake::store_change).
    std::function<void(const TimesChange &)> change_times;
};
