/*
 * Works the certificates page as a user would and checks what comes out: the preview text, the
 * settings stored as JSON in the event's row, and the PDF, print preview, HTML and CSV. Every case
 * starts from the same race with the page already open, so three certificates are the starting
 * point. Dialogs are answered by `m_dialog` or by file names queued in `m_prompts` before the
 * click. Printed pages are read back with the external programs pdfinfo and pdftotext.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "core/fonts.h"
#include "database/database.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/urkunden/urkunden_controller.h"
#include "mainwindow/urkunden/urkunden_handler.h"
#include "support/racefixture.h"
#include "support/testmaincontext.h"
#include "support/testseams.h"
#include "ui/form/mainwindow_form.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The certificates page of the real main window on a fixture race: three placed runners of
// U12, one disqualified, one of them in the association "SVX".
class TestUrkundenWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the database file the window works on, so it has to outlive the window.
    std::unique_ptr<RaceFixture> m_fx;
    int m_race = 0;
    KovraConfig m_config;
    std::shared_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
    // The files a case writes, empty at its start.
    std::unique_ptr<QTemporaryDir> m_out;
    // What the print dialog does when the window runs it; rejected unless a test says otherwise.
    std::function<int(QDialog &)> m_dialog = [](QDialog &) { return int(QDialog::Rejected); };

    Ui_MainWindow &f() const { return m_window->form(); }
    UrkundenHandler &handler() const { return m_window->urkunden().urkunden_handler(); }
    // Each certificate contains the word "Urkunde" once, so the cases count it here to get the
    // number of certificates.
    QString preview_text() const { return f().textEditUrkundenVorschau->toPlainText(); }
    QString out(const QString &name) const { return m_out->filePath(name); }

    void open_window()
    {
        // The window opens the fixture's database file as its own.
        m_fx->db().close_default_connection();
        // Relative to the data folder, because the window gets that folder as its base.
        m_config.set("Kovra", "db_name", QDir(DataFolders::data_path()).relativeFilePath(m_fx->db().path()));
        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams = test_seams(m_prompts);
        // Calls whatever `m_dialog` holds at that moment, so a case can replace it although init()
        // has already opened the window.
        seams.run_dialog = [this](QDialog &dialog) { return m_dialog(dialog); };
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), DataFolders::data_path(),
                                                DataFolders::user_data_path(), seams);
    }

    void edit(QLineEdit *field, const QString &text)
    {
        // setText() does not emit editingFinished(), which comes only from a user's input, so the
        // signal is sent by hand.
        field->setText(text);
        emit field->editingFinished();
    }

    QJsonObject settings(int event_id) const
    {
        // Reads the stored value, not the page's fields. NULL or text that is no JSON gives an
        // empty object, whose values then read as empty texts.
        return QJsonDocument::fromJson(
                   KovraDatabase::select_one_field("SELECT urkunden_daten FROM veranstaltungen WHERE id = :id",
                                                   {{":id", event_id}})
                       .toString()
                       .toUtf8())
            .object();
    }

    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        // Also false when the program cannot be started. The empty text then fails the caller's
        // check instead of stopping the run.
        if (!process.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private slots:
    void init()
    {
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        QDir().mkpath(DataFolders::data_path());
        // Clears the export folder, so files of an earlier case cannot be taken for output of this
        // one.
        QDir(DataFolders::user_data_path()).removeRecursively();
        m_out = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<RaceFixture>();
        m_race = m_fx->wettkampf({});
        const int u12 = m_fx->klasse("Schüler U12", "U12", "m", 1);
        // The times 5000, 5100 and 5200 give the places 1 to 3 in the order Adler, Berg, Christ.
        // The fourth runner has no time and no place, and only Berg is given an association.
        m_fx->zeit(m_fx->starter({.name = "Adler", .geschlecht = "m", .klasse = u12}), 1, "OK", 5000);
        m_fx->zeit(m_fx->starter({.name = "Berg", .geschlecht = "m", .verband = "SVX", .klasse = u12}), 1, "OK",
                   5100);
        m_fx->zeit(m_fx->starter({.name = "Christ", .geschlecht = "m", .klasse = u12}), 1, "OK", 5200);
        m_fx->zeit(m_fx->starter({.name = "Disqualifiziert", .geschlecht = "m", .klasse = u12}), 1, "DQ");
        open_window();
        // Opens the page, so the cases find its combos and preview filled.
        f().actionUrkunden->trigger();
    }

    void cleanup()
    {
        // Window first, then the connection it used, then the fixture with the database.
        m_window.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        m_fx.reset();
        // One test object serves all cases, so a dialog answer set by one of them would reach the
        // next.
        m_dialog = [](QDialog &) { return int(QDialog::Rejected); };
    }

    void the_preview_shows_one_certificate_per_placed_runner()
    {
        QCOMPARE(f().stackedWidget->currentIndex(), int(Page::Urkunden));
        const QString text = preview_text();
        QCOMPARE(text.count("Urkunde"), 3);
        for (const char *name : {"Adler, Vorname", "Berg, Vorname", "Christ, Vorname"})
            QVERIFY2(text.contains(name), name);
        QVERIFY(!text.contains("Disqualifiziert"));
        // The event's own texts fill the empty lines.
        QCOMPARE(f().lineEditUrkundenVeranstaltung->text(), QStringLiteral("Vereinsmeisterschaft"));
        QCOMPARE(f().lineEditUrkundenDisziplin->text(), QStringLiteral("Riesenslalom"));
        QCOMPARE(f().lineEditUrkundenOrtDatum->text(), QStringLiteral("Tal, den 18.01.2025"));
        // Breaks stand only between certificates: three of them need two, and one more would print
        // an empty last page.
        QCOMPARE(f().textEditUrkundenVorschau->toHtml().count("page-break-after:always"), 2);

        // The places limit, and opening the page again keeps it at one rebuild per change.
        f().spinBoxUrkundenPlaetze->setValue(2);
        // setValue() does not emit editingFinished(), so the change is announced by hand.
        emit f().spinBoxUrkundenPlaetze->editingFinished();
        QCOMPARE(preview_text().count("Urkunde"), 2);
        // Opening the page again must not put the limit back to its default.
        f().actionUrkunden->trigger();
        QCOMPARE(f().spinBoxUrkundenPlaetze->value(), 2);
        QCOMPARE(preview_text().count("Urkunde"), 2);
    }

    void the_preview_follows_the_mode_combos()
    {
        // Opening the page again adds no second rebuild to a mode change.
        QSignalSpy rebuilt(f().textEditUrkundenVorschau, &QTextEdit::textChanged);
        f().comboBoxUrkundenAltersklassen->setCurrentIndex(2);
        // One rebuild may change the text more than once, so the count of a single mode change
        // serves as the measure instead of a fixed number.
        const qsizetype once = rebuilt.size();
        // Without this, 0 would equal 0 below and prove nothing.
        QVERIFY(once > 0);
        f().actionUrkunden->trigger();
        f().actionUrkunden->trigger();
        // Opening the page may rebuild the preview too; only the signals of the next change are to
        // count.
        rebuilt.clear();
        f().comboBoxUrkundenAltersklassen->setCurrentIndex(1);
        // If each opening connected the combos once more, the two extra openings would make this
        // three times `once`.
        QCOMPARE(rebuilt.size(), once);

        // This mode limits the certificates to one association. Item 1 is the first one found
        // among the runners, and Berg is its only member.
        f().comboBoxUrkundenVerbandModus->setCurrentIndex(2);
        QCOMPARE(f().comboBoxUrkundenVerbaende->itemText(1), QStringLiteral("SVX"));
        f().comboBoxUrkundenVerbaende->setCurrentIndex(1);
        QCOMPARE(preview_text().count("Urkunde"), 1);
        QVERIFY(preview_text().contains("Berg, Vorname"));

        // With the association's own rank the overall place goes below it, and the title to its winner.
        f().comboBoxUrkundenVerbandModus->setCurrentIndex(1);
        // The title is entered in its general form; for the class "Schüler U12" the certificate
        // turns it into "Deutscher Schülermeister".
        edit(f().lineEditUrkundenMeistertitel, "Deutscher Meister");
        const QString text = preview_text();
        QCOMPARE(text.count("Urkunde"), 3);
        // Berg is alone in SVX and so wins there, but is second overall, which gives the title
        // with "2. Platz" below it.
        QVERIFY2(text.contains("Deutscher Schülermeister \nGesamtwertung: 2. Platz"), qPrintable(text));
        // Adler wins overall but not in the association, so the title must not appear a second
        // time.
        QCOMPARE(text.count("Schülermeister"), 1);
    }

    void the_settings_are_kept_per_event_and_race()
    {
        const int first = m_fx->veranstaltung_id();
        QComboBox *image = f().comboBoxUrkundenBild;
        const QString logo = VelmorAppContext::get_resource("quistor_logo_t.png");
        // The items' texts are file paths, so the logo is found by its full resource path.
        image->setCurrentIndex(image->findText(logo));
        edit(f().lineEditUrkundenVeranstalter, "Skiclub Tal e.V.");
        edit(f().lineEditUrkundenOrtDatum, "Tal, am 19. Januar 2025");
        // The organiser is stored once for the event, but the place and date line in an object
        // keyed by race id, so two races of one event can differ.
        QCOMPARE(settings(first).value("veranstalter").toString(), QStringLiteral("Skiclub Tal e.V."));
        QCOMPARE(settings(first).value("ortdatum").toObject().value(QString::number(m_race)).toString(),
                 QStringLiteral("Tal, am 19. Januar 2025"));
        QVERIFY(preview_text().contains("Skiclub Tal e.V."));

        // A second event with a race of its own and its own organiser.
        const int second = KovraDatabase::select_one_field(
                               "INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, ort, datum_von) "
                               "VALUES ('Kreiscup', 'KC', 'Berg', '2025-02-01') RETURNING id")
                               .toInt();
        KovraDatabase::exec("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, laeufe, modus) "
                            "VALUES (:v, 'Slalom', 'SL', 1, 8)",
                            {{":v", second}});
        // The event was added behind the page's back; opening it again brings the event into the
        // combo.
        f().actionUrkunden->trigger();
        QComboBox *events = f().comboBoxUrkundenVeranstaltung;
        events->setCurrentIndex(events->findData(second));
        QCOMPARE(f().lineEditUrkundenVeranstaltung->text(), QStringLiteral("Kreiscup"));
        // Nothing is stored for this event yet, so the line is built from its place and date:
        // "Berg" and 2025-02-01.
        QCOMPARE(f().lineEditUrkundenOrtDatum->text(), QStringLiteral("Berg, den 01.02.2025"));
        edit(f().lineEditUrkundenVeranstalter, "SC Berg");
        // Picks another image than the first event has, so the check after going back cannot pass
        // by chance.
        image->setCurrentIndex(0);
        // Only an edited line is stored. The proposed text must not be saved, or it would no
        // longer follow the event's data.
        QVERIFY(!settings(second).contains("ortdatum"));

        // Back to the first event and its race: organiser and image hang on the event, the place
        // and date line on the race.
        events->setCurrentIndex(events->findData(first));
        QComboBox *races = f().comboBoxUrkundenWettkampf;
        races->setCurrentIndex(races->findData(m_race));
        QCOMPARE(f().lineEditUrkundenVeranstalter->text(), QStringLiteral("Skiclub Tal e.V."));
        QCOMPARE(f().lineEditUrkundenOrtDatum->text(), QStringLiteral("Tal, am 19. Januar 2025"));
        QCOMPARE(f().lineEditUrkundenVeranstaltung->text(), QStringLiteral("Vereinsmeisterschaft"));
        QCOMPARE(image->currentText(), logo);
        // Switching back must not write the first event's values into the second.
        QCOMPARE(settings(second).value("veranstalter").toString(), QStringLiteral("SC Berg"));
    }

    void printing_gives_one_page_per_certificate()
    {
        const QString pdf = out("urkunden.pdf");
        QString proposed;
        // Set before the click, because the dialog runs inside it. `proposed` receives the file
        // name the dialog was opened with.
        m_dialog = print_to_pdf(pdf, &proposed);
        f().pushButtonUrkundenDrucken->click();
        // Proposed in the export folder, written where the dialog said, and the status bar tells.
        QCOMPARE(proposed, DataFolders::user_data_path() + "/urkunden_VM_RS.pdf");
        // Waits for the message, so the file is looked at only once the window reports it as
        // saved.
        QTRY_COMPARE(m_window->statusBar()->currentMessage(), "Gespeichert: " + pdf);
        QVERIFY(QFile::exists(pdf));
        QVERIFY(m_prompts->boxes.isEmpty());
        const QString info = run("pdfinfo", {pdf});
        // The newline after the 3 keeps 30 or more pages from matching.
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
        // The "-" sends the text to standard output, where run() collects it.
        const QString text = run("pdftotext", {pdf, "-"});
        QStringList pages = text.split(QLatin1Char('\f'));
        QCOMPARE(pages.size(), 4); // pdftotext closes every page with a form feed
        // Three pages give four parts, the last of them the rest after the final form feed.
        QVERIFY2(pages[0].contains("Adler, Vorname") && pages[2].contains("Christ, Vorname"), qPrintable(text));
    }

    void the_print_preview_paints_every_certificate()
    {
        // Stays at -1 if no dialog ran or it was no print preview, so the comparison fails in both
        // cases.
        int pages = -1;
        m_dialog = [&pages](QDialog &dialog) {
            auto *preview = dialog.findChild<QPrintPreviewWidget *>();
            if (!qobject_cast<QPrintPreviewDialog *>(&dialog) || !preview)
                return int(QDialog::Rejected);
            // Has the pages painted now; before that the count need not be that of the
            // certificates.
            preview->updatePreview();
            pages = preview->pageCount();
            // The dialog is left without printing; the page count is all that is wanted from it.
            return int(QDialog::Rejected);
        };
        f().pushButtonUrkundenDruckvorschau->click();
        QCOMPARE(pages, 3);
    }

    void the_html_file_and_the_csv_are_written()
    {
        const QString html = out("urkunden.html");
        // Queued before the click, since the file dialog opens inside it.
        m_prompts->answer_file_name(html);
        f().pushButtonUrkundenSpeichern->click();
        // The hint on the format is the only box, so no error was reported either.
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes[0].title, QStringLiteral("Hinweis zum HTML-Format"));
        QCOMPARE(m_prompts->file_dialog_folders.last(), DataFolders::user_data_path() + "/urkunden_VM_RS.html");
        QFile saved(html);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(saved.readAll());
        // Three certificates use the class, while the image data behind it appears once, which
        // keeps the file small.
        QCOMPARE(content.count("class=\"shared-image\""), 3);
        // The image is stored once, as the background of every certificate.
        QCOMPARE(content.count("background-image: url('data:image/png;base64,"), 1);
        // A path on this computer would be of no use in a file that is passed on.
        QVERIFY(!content.contains(VelmorAppContext::get_resource("1x1.png")));
        QVERIFY(content.contains("Christ, Vorname"));
        QCOMPARE(m_window->statusBar()->currentMessage(), "Gespeichert: " + html);

        const QString csv = out("urkunden.csv");
        m_prompts->answer_file_name(csv);
        f().pushButtonUrkundenCsv->click();
        QFile records(csv);
        QVERIFY(records.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = records.readAll().split('\n');
        // A header, three records and the empty piece after the last newline make five.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].startsWith("Veranstalter,Name,Verein,"));
        QVERIFY2(lines[2].contains(",\"Berg, Vorname\",SC Tal,Vereinsmeisterschaft,Riesenslalom,2. Platz,"),
                 lines[2].constData());
        QCOMPARE(m_window->statusBar()->currentMessage(), "Gespeichert: " + csv);
    }

    void every_cancelled_dialog_writes_nothing()
    {
        // An empty file name is how a file dialog reports that it was cancelled.
        m_prompts->answer_file_name(QString());
        f().pushButtonUrkundenSpeichern->click();
        m_prompts->answer_file_name(QString());
        f().pushButtonUrkundenCsv->click();
        // No answer is set here, so the print dialog is rejected by the default of `m_dialog`.
        f().pushButtonUrkundenDrucken->click();
        // Saving and CSV asked for a file name; printing has a dialog of its own and does not
        // count here.
        QCOMPARE(m_prompts->file_dialog_folders.size(), 2);
        QCOMPARE(QDir(m_out->path()).entryList(QDir::Files), QStringList());
        // A bare file name would end up in the working directory, which the other two checks do
        // not look at.
        QVERIFY(!QFile::exists("urkunden_VM_RS.pdf"));
        // init() removed this folder, and a folder that does not exist lists no files, so both
        // states pass.
        const QStringList documents = QDir(DataFolders::user_data_path()).entryList(QDir::Files);
        QVERIFY2(documents.isEmpty(), qPrintable(documents.join(", ")));

        // A file that cannot be written gives the error box.
        m_prompts->answer_file_name(out("fehlt/urkunden.csv"));
        // The folder "fehlt" was never made, and opening a file does not create folders, so the
        // write has to fail.
        f().pushButtonUrkundenCsv->click();
        QCOMPARE(m_prompts->boxes.last().title, QStringLiteral("Fehler"));
        QVERIFY(!QFile::exists(out("fehlt/urkunden.csv")));
    }

    // Last: the fonts stay registered for the rest of the run.
    void a_missing_script_font_gives_the_warning()
    {
        // True only while the fonts are not registered, so a case that registers them must not run
        // before this one.
        QVERIFY(f().labelUrkundenSchriftenwarnung->text().contains("\"English Towne\" und \"Playball\""));
        KovraFonts::register_fonts();
        // The warning is worked out when the page is opened, so it is opened again after the fonts
        // were added.
        f().actionUrkunden->trigger();
        QCOMPARE(f().labelUrkundenSchriftenwarnung->text(), QString());
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestUrkundenWindow)
#include "tst_urkunden_window.moc"
