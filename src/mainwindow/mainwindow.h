#pragma once
// The program's main window: the frame (form, menus, status bar), its lifecycle from construction
// to the ordered shutdown, the services it shares with the controllers of its feature groups,
// and the page switching. The feature groups are controller classes it owns (src/mainwindow/<group>/).

#include "mainwindow/window_services.h"
#include "mainwindow/wiring/actions.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QHash>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class AdminController;
class ErgebnisseController;
class KovraConfig;
class KovraWebservices;
class QPrinter;
class QuistorController;
class QThreadPool;
class QTimer;
class SwltWebservices;
class SoundBoard;
class TableServices;
class ThemeSwitcher;
class UrkundenController;
class Ui_MainWindow;
class VelmorAppContext;
class VersionCheck;
class WkvController;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Throws KovraApplicationError when the database cannot be opened.
    MainWindow(KovraConfig &config, VelmorAppContext &appctxt, const QString &data_path,
               const QString &user_data_path, WindowSeams seams = WindowSeams::production());
    ~MainWindow() override;

    // Shows the window on the start page; called once by start-up after construction.
    void show();

    // True from the first step of closeEvent on: timer and worker slots then return at once,
    // no new worker starts and no error box appears.
    bool about_to_close() const { return m_about_to_close; }

    // Page switching.
    void show_page(Page page);
    void startseite_show();
    // Links inside labels: paths of the program's own pages, or "/Urkunden" for the folder.
    void internal_link_activated(const QString &link);

    // Shared services.
    Ui_MainWindow &form() const { return *m_form; }
    const MessageBoxes &boxes() const { return m_boxes; }
    const TableServices &tables() const { return *m_tables; }
    QSqlDatabase &db() { return m_db; }
    // The application-wide pool of the window's workers (its default maximum).
    QThreadPool &threadpool() const { return *m_threadpool; }
    // Every device call, one at a time in submission order. Closing drops the calls still
    // queued; the window's end waits for the one under way, so that no device call outlives it.
    QThreadPool &threadpool_quistor() const { return *m_threadpool_quistor; }
    // Named timers; all are children of the window and live in the GUI thread.
    QHash<QString, QTimer *> &timers() { return m_timers; }
    // Created by show(); a child of the window.
    VersionCheck *version_check() const { return m_version_check; }
    // The rows of the table of user commands, as wired.
    const QList<ActionRow> &action_rows() const { return m_action_rows; }
    ThemeSwitcher &themes() const { return *m_themes; }

    // The controllers of the feature groups.
    AdminController &admin() const { return *m_admin; }
    QuistorController &quistor() const { return *m_quistor; }
    WkvController &wkv() const { return *m_wkv; }
    ErgebnisseController &ergebnisse() const { return *m_ergebnisse; }
    UrkundenController &urkunden() const { return *m_urkunden; }

signals:
    void resized(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The first steps of closing: the device's frames still waiting are stored, the websocket
    // closes, the timers stop and no worker starts or reports any more; then the wait until the
    // device's writer, the workers and the checkpointer let go of the database file. Once only;
    // true when they did.
    bool begin_closing();

    KovraConfig &m_config;
    VelmorAppContext &m_appctxt;
    const QString m_data_path;
    const QString m_user_data_path;
    WindowSeams m_seams;
    bool m_about_to_close = false;
    // Closing found the database file let go of by every other thread.
    bool m_let_go = false;
    // The page shown, so that leaving it can let go what it holds.
    Page m_page = Page::Quistor;
    std::unique_ptr<Ui_MainWindow> m_form;
    MessageBoxes m_boxes;
    std::unique_ptr<TableServices> m_tables;
    std::unique_ptr<ThemeSwitcher> m_themes;
    std::unique_ptr<SoundBoard> m_sounds;
    QHash<QString, QTimer *> m_timers;
    QThreadPool *m_threadpool = nullptr;
    std::unique_ptr<QThreadPool> m_threadpool_quistor;
    QSqlDatabase m_db;
    // Shared with the workers that call it, so a job that outlives the window never reads a freed client.
    std::shared_ptr<KovraWebservices> m_webservices;
    // Shared with its jobs; the pool goes first, waiting for the job under way.
    std::shared_ptr<SwltWebservices> m_swlt_webservices;
    std::unique_ptr<QThreadPool> m_threadpool_swlt;
    std::unique_ptr<QPrinter> m_printer;
    VersionCheck *m_version_check = nullptr;
    AdminController *m_admin = nullptr;
    QuistorController *m_quistor = nullptr;
    WkvController *m_wkv = nullptr;
    ErgebnisseController *m_ergebnisse = nullptr;
    UrkundenController *m_urkunden = nullptr;
    QList<ActionRow> m_action_rows;
};
