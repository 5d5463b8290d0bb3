#pragma once
// Page 7 of the main window's page stack: `pageStartseite`, the start page with the work-flow
// help, the logo and the version line.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageStartseite
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageStartseite;
    QVBoxLayout *verticalLayoutPageStartseite;
    QWidget *PageStartseiteContentArea;
    QVBoxLayout *verticalLayoutStartseiteContentArea;
    QLabel *labelStartseiteTitel;
    QHBoxLayout *horizontalLayoutStartseite;
    QScrollArea *scrollAreaStartseite;
    QWidget *scrollAreaWidgetStartseiteContents;
    QVBoxLayout *verticalLayoutStartseiteHilfe;
    QLabel *labelStartseiteHilfe;
    QPushButton *pushButtonReleaseNotes;
    QVBoxLayout *verticalLayoutStartseite;
    QPushButton *pushButtonStartseiteTooltip;
    QLabel *labelStartseiteQuistorLogo;
    QPushButton *pushButtonStartseiteZeitnahme;
    QLabel *labelStartseiteVersion;

    // Builds the page and appends it to the page stack (it becomes index 7).
    void setupPageStartseite(QStackedWidget *stackedWidget);
    void retranslatePageStartseite();

private:
    void setupStartseiteHelpColumn();
    void setupStartseiteRightColumn();
};
