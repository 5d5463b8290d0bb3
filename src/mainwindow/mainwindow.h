#pragma once
// The program's one central controller: it owns the form, the database connection, the thread
// pools, the named timers, the clients and the handlers. Its methods are defined across one .cpp
// per feature group (mainwindow.cpp holds the frame and lifecycle, mainwindow_services.cpp the
// boxes and small services).

#include "core/constants.h"
#include "mainwindow/windowseams.h"

#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class KovraConfig;
class KovraWebservices;
class VelmorAppContext;
class QComboBox;
class QPlainTextEdit;
class QPrinter;
class QProgressDialog;
class QThreadPool;
class QTimer;
class QTableView;
class AbstractTableInfo;
class InitKovraDatabase;
class Ui_MainWindow;
class VersionCheck;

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
    bool about_to_close = false;

    KovraConfig &config;
    VelmorAppContext &appctxt;
    const QString data_path;
    const QString user_data_path;

    QString quistor_current_station = Kovra::QuistorStation::UNBEKANNT;
    QVariant quistor_channel = 1;
    int quistor_loudspeaker = 1;
    std::optional<QString> quistor_last_system_date;
    bool quistor_system_date_warning_displayed = false;
    int quistor_next_free_queue_index = 0;
    int quistor_wettkampf_id = 0;
    int quistor_lauf_nr = 0;
    bool quistor_runner_start_processed = true;
    int quistor_debug_max_lines = 16;
    std::optional<QString> quistor_latest_version;
    std::optional<QString> velmor_latest_version;

    std::unique_ptr<Ui_MainWindow> form;
    QHash<QString, QString> soundfiles;
    // Named timers; all are children of the window and live in the GUI thread.
    QHash<QString, QTimer *> timers;
    // The application-wide pool.
    QThreadPool *threadpool = nullptr;
    // Every device call, one at a time in submission order. Owned by the application object,
    // not by the window: shutdown neither clears nor awaits it.
    QThreadPool *threadpool_quistor = nullptr;
    QProgressDialog *download_progress = nullptr;
    QSqlDatabase db;
    std::unique_ptr<KovraWebservices> webservices;
    std::unique_ptr<QPrinter> printer;
    // Created by show(); a child of the window.
    VersionCheck *version_check = nullptr;

    WindowSeams seams;

    // Themes: switches to theme 0 to 4, or with no id to the next one, stores the choice in
    // the local configuration and repaints labels that carry their own colours.
    void toggle_palette(std::optional<int> theme = std::nullopt);
    // The palette of the current theme.
    static QPalette get_palette();

    // Table services: puts a catalogue table into a view with its labels, hidden columns and
    // editors and returns the model; adds one row through the add-record dialog; deletes the
    // selected rows after a confirmation.
    QSqlTableModel *show_table_contents(std::unique_ptr<AbstractTableInfo> table_info, QTableView *target,
                                        const QString &sql_where = QString(),
                                        QSqlTableModel::EditStrategy edit_strategy = QSqlTableModel::OnFieldChange);
    void database_add_record(QTableView *table_view, QWidget *parent = nullptr,
                             const QStringList &extra_hidden_fields = {}, const QString &label_mode = QStringLiteral("db"),
                             const QString &title = QString(), const QString &info_text = QString());
    // Writes one new row from the dialog's inputs; the database's error text, or "" on success.
    QString insert_record(const AbstractTableInfo &table_info, const QList<QPair<QString, QString>> &inputs);
    void delete_record(QTableView *table_view, const QString &name, const QString &name_column);

    // Page 7, the start page.
    void startseite_show();
    // Links inside labels: paths of the program's own pages, or "/Urkunden" for the folder.
    void internal_link_activated(const QString &link);

    // The program's modal message box; returns the chosen standard button, or 2 for `extra_button`.
    int msg_box(QMessageBox::Icon icon, const QString &title, const QString &text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::StandardButton default_button = QMessageBox::Ok,
                Qt::TextFormat text_format = Qt::AutoText, const QString &extra_button = QString());
    // The program's error box; silent while the window is closing.
    void show_error_message(const QString &message, Qt::TextFormat text_format = Qt::AutoText);
    // One debug entry about a device answer on top of the device's debug box.
    void show_webservice_result_debug_info(const QVariant &result, const QString &uri);
    // "start", "stop" or "intermediate"; returns at once, any other key does nothing.
    void play_sound(const QString &sound);
    // Developer key F9: shows a notice, then raises an error that nothing catches.
    void trigger_error();

    // Puts `new_text` on top of the box and keeps at most `max_lines` lines.
    static void prepend_text(QPlainTextEdit *text_edit, const QString &new_text, int max_lines);
    // Removes quotes and turns "/" into "_", for default names of saved files.
    static QString sanitize_filename(const QString &filename);
    // Colours the label of a selection box (its name with "comboBox" replaced by "label") red
    // while nothing is chosen in the box.
    static void combobox_adjust_label_styling(QComboBox *combo_box);

    // Administration group (mainwindow_settings.cpp, mainwindow_database.cpp): settings, about,
    // release notes, database backup and the SQL console.
    void edit_settings();
    void show_about();
    void show_release_notes();
    void database_backup();
    void database_execute_sql();

    // The tables page: one view per table, filled when its tab is first shown; raw display
    // shows every column with SQL names and no editors.
    void database_show();
    void database_tab_change_handler();
    void database_change_display_mode();
    void database_refresh();
    // Replace the whole database and end the program; a backup is written first.
    void database_rebuild();
    void database_restore();
    // Adds the test event; the open models are then stale, so the program ends.
    void database_generate_testdata();
    // The developer key F8: the same test data, without a box and without ending.
    void create_test_data();
    // Page 5, the SQL console, with both SQLite versions named once.
    void database_show_sql_form();
    // Time differences of the two rows selected in a view of the timing or event log.
    void compute_time_diff(QTableView *table_view);
    // Page 8: compares the stored schema with the program's own.
    void database_show_schema_check();
    QSqlTableModel *show_table_contents_raw(std::unique_ptr<AbstractTableInfo> table_info, QTableView *target);

    // The device's default address; a time-out towards it means the device is not reachable.
    static constexpr const char *quistor_default_address = "192.168.4.1";

signals:
    void resized(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void open_database();
    void apply_debug_mode();
    void switch_page(int page, QTabWidget *tabs = nullptr, int tab = -1);
    // Saves the database to the documents folder before it is replaced; never over `keep`.
    void write_safety_backup(InitKovraDatabase &schema, const QString &keep = QString());
};
