/*
 * Builds the frame of the timing page, a header row above a four-tab widget, and hands the
 * finished page to the page stack. Setup creates the widgets without captions;
 * retranslatePageQuistor() then fills in the texts, so it may run only after setupPageQuistor()
 * has assigned the member pointers. Each tab has its own setup helper and its own retranslate
 * helper, and these work on the same shared members.
 */
#include "ui/form/page_quistor.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

void Ui_PageQuistor::setupPageQuistor(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageQuistor, StackPage, stackedWidget);
    pageQuistor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    KOVRA_NEW(verticalLayoutPageQuistor, QVBoxLayout, pageQuistor);
    verticalLayoutPageQuistor->setContentsMargins(0, 0, 0, 0);

    KOVRA_NEW(pageQuistorContentarea, QWidget, pageQuistor);
    pageQuistorContentarea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    KOVRA_NEW(verticalLayoutPageQuistorContentarea, QVBoxLayout, pageQuistorContentarea);
    verticalLayoutPageQuistorContentarea->setContentsMargins(0, 0, 0, 0);

    KOVRA_NEW(widgetQuistorHeader, QWidget, pageQuistorContentarea);
    KOVRA_NEW(horizontalLayoutQuistorHeader, QHBoxLayout, widgetQuistorHeader);
    horizontalLayoutQuistorHeader->setContentsMargins(6, 0, 0, 0);

    KOVRA_NEW(pageQuistorTitle, QLabel, widgetQuistorHeader);
    pageQuistorTitle->setMinimumWidth(200);
    pageQuistorTitle->setMaximumWidth(270);
    pageQuistorTitle->setFont(form_font(13, true));
    horizontalLayoutQuistorHeader->addWidget(pageQuistorTitle);

    KOVRA_NEW(labelQuistorCurrentHeatInfo, QLabel, widgetQuistorHeader);
    // Expanding makes this label take the header width left over beside the title, whose width
    // stays between 200 and 270 px.
    labelQuistorCurrentHeatInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    labelQuistorCurrentHeatInfo->setPalette(quistorWarningPalette());
    labelQuistorCurrentHeatInfo->setFont(form_font(11, true));
    labelQuistorCurrentHeatInfo->setAlignment(Qt::AlignCenter);
    horizontalLayoutQuistorHeader->addWidget(labelQuistorCurrentHeatInfo);
    verticalLayoutPageQuistorContentarea->addWidget(widgetQuistorHeader);

    // The tabs must be added in the order of their fixed indices.
    KOVRA_NEW(tabWidgetQuistor, QTabWidget, pageQuistorContentarea);
    // The helpers use tabWidgetQuistor as parent and add their tab to it, so it must exist before
    // the first call.
    setupQuistorSystemTab();
    setupQuistorZeitnahmeTab();
    setupSwltLiveTimingTab();
    setupVltLiveTimingTab();
    verticalLayoutPageQuistorContentarea->addWidget(tabWidgetQuistor, 1);

    verticalLayoutPageQuistor->addWidget(pageQuistorContentarea);
    // The page gets the next free index, so it is index 0 only when the stack is still empty here.
    stackedWidget->addWidget(pageQuistor);
}

void Ui_PageQuistor::retranslatePageQuistor()
{
    pageQuistorTitle->setText(tr("Quistor Zeitnahme"));
    labelQuistorCurrentHeatInfo->setText(tr("Kein Wettkampf/Durchgang ausgewählt!"));
    // The tabs were added with empty captions. Each is looked up by its page, so the captions do
    // not depend on the tab order.
    tabWidgetQuistor->setTabText(tabWidgetQuistor->indexOf(tabQuistorSystem), tr("System"));
    tabWidgetQuistor->setTabText(tabWidgetQuistor->indexOf(tabQuistorZeitnahme), tr("Zeitnahme"));
    tabWidgetQuistor->setTabText(tabWidgetQuistor->indexOf(tabSwltLiveTiming), tr("Startwerk LiveTiming"));
    tabWidgetQuistor->setTabText(tabWidgetQuistor->indexOf(tabVelmorLivetiming), tr("Velmor Livetiming"));
    retranslateQuistorSystemTab();
    retranslateQuistorZeitnahmeTab();
    retranslateSwltLiveTimingTab();
    retranslateVltLiveTimingTab();
}

QPalette Ui_PageQuistor::quistorWarningPalette()
{
    // Only the text colour is set; the other roles come from the label's usual palette.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(210, 10, 10));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(190, 190, 190));
    return palette;
}
