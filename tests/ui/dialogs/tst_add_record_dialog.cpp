#include "ui/add_record_dialog.h"

#include "database/table_definitions_base.h"

#include "support/testmain.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QEnterEvent>

// The dialog explains its fields in the main window's status bar while the pointer rests on them.
class TestAddRecordDialog : public QObject
{
    Q_OBJECT

private slots:
    void field_hints_go_to_the_windows_status_bar()
    {
        QMainWindow window;
        AddRecordDialog dialog(TableWettkaempfe(), &window);
        QWidget *editor = nullptr;
        for (const auto &[name, input] : dialog.inputs)
            if (name == "laeufe")
                editor = input;
        QVERIFY(editor);
        QCOMPARE(editor->statusTip(), QStringLiteral("Anzahl der Läufe, 1 oder 2"));
        // Entering and leaving the field, as the pointer does: the hint shows and goes again.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(editor, &enter);
        QCOMPARE(window.statusBar()->currentMessage(), editor->statusTip());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(editor, &leave);
        QCOMPARE(window.statusBar()->currentMessage(), QString());
    }
};

KOVRA_TEST_MAIN(TestAddRecordDialog)
#include "tst_add_record_dialog.moc"
