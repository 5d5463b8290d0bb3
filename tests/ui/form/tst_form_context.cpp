// Every visible text of the form is requested from the translator under the context
// "MainWindow", so "{lang}_qt_ui.qm" can translate all of it.

#include "ui/form/mainwindow_form.h"

#include "support/testmain.h"

#include <QTranslator>

namespace {

// Answers nothing (so the German source shows) and notes every request.
class RecordingTranslator : public QTranslator
{
public:
    // Source texts requested under "MainWindow". The first test looks up each text the widgets
    // show in this set.
    QSet<QString> mainWindowTexts;
    QSet<QString> otherContexts;

    // A translator without a loaded file counts as empty, and installTranslator returns false for
    // an empty one. This override lets the install succeed.
    bool isEmpty() const override { return false; }

    // The overridden method is const, so noting a request needs a const_cast. That is well defined
    // because the test creates the translator as a non-const local.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        const QString ctx = QString::fromUtf8(context);
        // Qt's own classes ask under their class names, which begin with Q, so those contexts are
        // ignored. Any other foreign context is kept and makes the test fail.
        if (ctx == "MainWindow")
            const_cast<RecordingTranslator *>(this)->mainWindowTexts.insert(QString::fromUtf8(sourceText));
        else if (!ctx.startsWith('Q'))
            const_cast<RecordingTranslator *>(this)->otherContexts.insert(ctx);
        // A null string means "no translation", so the lookup ends with the source text. The text
        // a widget then shows equals the key noted above and can be looked up directly.
        return QString();
    }
};

// Every text a user can see or have shown of one object, each with a label for the failure.
QList<QPair<QString, QString>> visibleTexts(QObject *object)
{
    QList<QPair<QString, QString>> texts;
    // Properties that are not set yield empty texts and are dropped here. The label joins object
    // name and property, such as "menuDatei.title".
    const auto add = [&](const char *what, const QString &text) {
        if (!text.isEmpty())
            texts.append({QString("%1.%2").arg(object->objectName(), what), text});
    };
    // These casts are separate ifs, not an else chain: a button is also a widget and has to
    // deliver both its help texts and its own text.
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        if (widget->isWindow())
            add("windowTitle", widget->windowTitle());
        add("toolTip", widget->toolTip());
        add("statusTip", widget->statusTip());
        add("whatsThis", widget->whatsThis());
    }
    if (auto *label = qobject_cast<QLabel *>(object))
        add("text", label->text());
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        add("text", button->text());
    if (auto *groupBox = qobject_cast<QGroupBox *>(object))
        add("title", groupBox->title());
    // Field contents are values, not texts of the form.
    if (auto *lineEdit = qobject_cast<QLineEdit *>(object))
        add("placeholderText", lineEdit->placeholderText());
    if (auto *textEdit = qobject_cast<QTextEdit *>(object))
        add("placeholderText", textEdit->placeholderText());
    if (auto *plainTextEdit = qobject_cast<QPlainTextEdit *>(object))
        add("placeholderText", plainTextEdit->placeholderText());
    if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(object)) {
        add("specialValueText", spinBox->specialValueText());
        // QAbstractSpinBox has no prefix or suffix, only subclasses such as QSpinBox and
        // QDoubleSpinBox do. Reading them by property name serves both, and a date field simply
        // gives an empty string.
        add("prefix", spinBox->property("prefix").toString());
        add("suffix", spinBox->property("suffix").toString());
    }
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        for (int i = 0; i < combo->count(); ++i)
            add(qPrintable(QString("item%1").arg(i)), combo->itemText(i));
        add("placeholderText", combo->placeholderText());
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
        for (int i = 0; i < tabs->count(); ++i) {
            add(qPrintable(QString("tabText%1").arg(i)), tabs->tabText(i));
            add(qPrintable(QString("tabToolTip%1").arg(i)), tabs->tabToolTip(i));
        }
    }
    if (auto *menu = qobject_cast<QMenu *>(object))
        add("title", menu->title());
    // A QAction is no QWidget, so the widget branch above has not collected its help texts.
    if (auto *action = qobject_cast<QAction *>(object)) {
        add("text", action->text());
        add("statusTip", action->statusTip());
        add("whatsThis", action->whatsThis());
        // Without a tooltip of its own an action shows its text without mnemonic and ellipsis.
        if (action->toolTip() != QString(action->text()).remove("...").remove('&').trimmed())
            add("toolTip", action->toolTip());
    }
    return texts;
}

} // namespace

class TestFormContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyVisibleTextUsesMainWindowContext()
    {
        RecordingTranslator translator;
        // The translator has to be in place before setupUi, because the texts are requested while
        // the form is being built.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QMainWindow window;
        Ui_MainWindow form;
        form.setupUi(&window);
        // Recording ends here, so both sets hold just what the setup of the form requested.
        QCoreApplication::removeTranslator(&translator);

        QVERIFY2(translator.otherContexts.isEmpty(),
                 qPrintable("form texts under other contexts: " + translator.otherContexts.values().join(", ")));
        QStringList missing;
        // findChildren leaves out the object it is called on, so the window is added by hand to
        // get its title checked too.
        QList<QObject *> objects = window.findChildren<QObject *>();
        objects.prepend(&window);
        // Guards against a pass without any comparison, should no text be collected at all.
        int checked = 0;
        for (QObject *object : objects) {
            for (const auto &[where, text] : visibleTexts(object)) {
                ++checked;
                if (!translator.mainWindowTexts.contains(text))
                    missing.append(where + ": " + text.left(60));
            }
        }
        QVERIFY(checked > 0);
        QVERIFY2(missing.isEmpty(), qPrintable("not requested under \"MainWindow\":\n" + missing.join('\n')));
    }

    // The built translation file reaches the form through retranslateUi.
    void translationFileTranslatesTheForm()
    {
        QMainWindow window;
        Ui_MainWindow form;
        form.setupUi(&window);
        QTranslator translator;
        // Built from the folder of the test program, so the working directory does not matter.
        const QString file = QCoreApplication::applicationDirPath() + "/resources/translations/en_qt_ui.qm";
        QVERIFY2(translator.load(file), qPrintable(file));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // The form was set up before the translator was installed, so the English texts below can
        // only come from this call. They are stored in the widgets and stay after the translator
        // is removed.
        form.retranslateUi(&window);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(form.menuDatei->title(), QString("&Program"));
        QCOMPARE(form.actionBeenden->text(), QString("E&xit"));
        QCOMPARE(form.pushButtonStartseiteZeitnahme->text(), QString("straight to timing"));
    }

    // Depends on no translator being active. The tests above take theirs off again.
    void withoutTranslationTheGermanTextShows()
    {
        QMainWindow window;
        Ui_MainWindow form;
        form.setupUi(&window);
        QCOMPARE(window.windowTitle(), QString("Velmor - Zeitnahme für Alpine Skirennen"));
        QCOMPARE(form.menuDatei->title(), QString("&Programm"));
    }
};

KOVRA_TEST_MAIN(TestFormContext)
#include "tst_form_context.moc"
