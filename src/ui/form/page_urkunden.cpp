/*
 * Builds the certificates page: a header for choosing event and race, and below it three columns
 * with the text fields, an editable preview and the options with the output buttons.
 * setupPageUrkunden() creates the containers and then calls the other setup methods, which find
 * their parents and layouts in members set before them and append themselves there, so the order
 * of calls is also the order on screen. Combo boxes with fixed entries are first filled with empty
 * items; retranslatePageUrkunden() later writes the texts to them by index, so both places must
 * agree on number and order.
 */
#include "ui/form/page_urkunden.h"

#include "ui/form/formmacros.h"
#include "ui/form/formparts.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

namespace {

// A text row whose caption is the buddy of its line edit.
void addCaptionRow(QFormLayout *form, QLabel *caption, QLineEdit *lineEdit)
{
    // addRow() makes a label the buddy of its field only when it creates the label from a string.
    // Here the labels are members, so that their texts can be replaced later, and the link has to
    // be set by hand.
    caption->setBuddy(lineEdit);
    form->addRow(caption, lineEdit);
}

} // namespace

// Creates the page and appends it to the given stack, which must not be null. The page's index
// there follows from the moment of the call, so calling the setups of several pages in another
// order changes their indexes.
void Ui_PageUrkunden::setupPageUrkunden(QStackedWidget *stackedWidget)
{
    // Having the stack as parent settles ownership but does not make the widget a page;
    // addWidget() at the end does that, once the contents are complete.
    KOVRA_NEW(pageUrkunden, StackPage, stackedWidget);
    KOVRA_NEW(verticalLayoutPageUrkunden, QVBoxLayout, pageUrkunden);
    // -1 keeps the style's margin at the bottom.
    verticalLayoutPageUrkunden->setContentsMargins(0, 0, 0, -1);
    KOVRA_NEW(widgetUrkundenContentarea, QWidget, pageUrkunden);
    KOVRA_NEW(verticalLayoutUrkundenContentarea, QVBoxLayout, widgetUrkundenContentarea);
    verticalLayoutUrkundenContentarea->setContentsMargins(0, 0, 0, 0);
    verticalLayoutPageUrkunden->addWidget(widgetUrkundenContentarea);

    setupUrkundenHeader();

    KOVRA_NEW(widgetUrkundenHorizontal, QWidget, widgetUrkundenContentarea);
    KOVRA_NEW(horizontalLayoutUrkundenBody, QHBoxLayout, widgetUrkundenHorizontal);
    horizontalLayoutUrkundenBody->setContentsMargins(0, 0, 0, 0);
    // Each of these three setup methods adds its column to horizontalLayoutUrkundenBody itself.
    // The sequence of calls and spacers is thus the arrangement from left to right, and
    // widgetUrkundenHorizontal and its layout must exist before the first call.
    setupUrkundenTextfelder();
    horizontalLayoutUrkundenBody->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setupUrkundenVorschau();
    horizontalLayoutUrkundenBody->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setupUrkundenButtons();
    // The stretch of 1 gives the body all the height that the header does not need; the header has
    // no stretch and stays at its hint.
    verticalLayoutUrkundenContentarea->addWidget(widgetUrkundenHorizontal, 1);

    stackedWidget->addWidget(pageUrkunden);
}

// Builds the title row with the two selectors and appends it to the content area. It has to run
// before the body is added, or the header would end up below it.
void Ui_PageUrkunden::setupUrkundenHeader()
{
    KOVRA_NEW(widgetUrkundenHeader, QWidget, widgetUrkundenContentarea);
    KOVRA_NEW(horizontalLayoutUrkundenHeader, QHBoxLayout, widgetUrkundenHeader);
    horizontalLayoutUrkundenHeader->setContentsMargins(6, 0, 6, 6);

    KOVRA_NEW(titleUrkunden, QLabel, widgetUrkundenHeader);
    titleUrkunden->setFont(form_font(13, true));
    horizontalLayoutUrkundenHeader->addWidget(titleUrkunden);
    // Keeps the title at the left edge and the selectors together at the right.
    horizontalLayoutUrkundenHeader->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    KOVRA_NEW(labelUrkundenVeranstaltung, QLabel, widgetUrkundenHeader);
    labelUrkundenVeranstaltung->setFont(form_font(11, true));
    horizontalLayoutUrkundenHeader->addWidget(labelUrkundenVeranstaltung);
    KOVRA_NEW(comboBoxUrkundenVeranstaltung, QComboBox, widgetUrkundenHeader);
    // The weights 3 and 1 favour the event over the race when the header gets wider, because the
    // longer names need the room. Neither box grows beyond 400 px; width left after that goes to
    // the spacer beside the title.
    comboBoxUrkundenVeranstaltung->setSizePolicy(stretchedPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, 3));
    comboBoxUrkundenVeranstaltung->setMinimumWidth(150);
    comboBoxUrkundenVeranstaltung->setMaximumWidth(400);
    horizontalLayoutUrkundenHeader->addWidget(comboBoxUrkundenVeranstaltung);

    KOVRA_NEW(labelUrkundenWettkampf, QLabel, widgetUrkundenHeader);
    labelUrkundenWettkampf->setFont(form_font(11, true));
    labelUrkundenWettkampf->setMinimumWidth(100);
    labelUrkundenWettkampf->setMaximumWidth(300);
    horizontalLayoutUrkundenHeader->addWidget(labelUrkundenWettkampf);
    KOVRA_NEW(comboBoxUrkundenWettkampf, QComboBox, widgetUrkundenHeader);
    comboBoxUrkundenWettkampf->setSizePolicy(stretchedPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, 1));
    comboBoxUrkundenWettkampf->setMinimumWidth(100);
    comboBoxUrkundenWettkampf->setMaximumWidth(400);
    horizontalLayoutUrkundenHeader->addWidget(comboBoxUrkundenWettkampf);

    // Without a buddy the ampersands in these two captions would be displayed. With it, Alt+K and
    // Alt+R move the focus to the box for the event and the box for the race.
    labelUrkundenVeranstaltung->setBuddy(comboBoxUrkundenVeranstaltung);
    labelUrkundenWettkampf->setBuddy(comboBoxUrkundenWettkampf);
    verticalLayoutUrkundenContentarea->addWidget(widgetUrkundenHeader);
}

// Builds the left column: a form inside a scroll area. The contents are assembled completely
// before the scroll area receives them, and the scroll area is then appended to the body.
void Ui_PageUrkunden::setupUrkundenTextfelder()
{
    // On small screens the wrapped hints scroll instead of being cut off.
    KOVRA_NEW(scrollAreaUrkundenTextfelder, QScrollArea, widgetUrkundenHorizontal);
    makeScrollingColumn(scrollAreaUrkundenTextfelder);
    // The three columns ask for weights of 80, 80 and 25, 185 in total. Of 925 px to share, the
    // fields and the preview would get 400 each and the buttons 125, as long as no minimum size
    // gets in the way.
    scrollAreaUrkundenTextfelder->setSizePolicy(stretchedPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, 80));
    // Has no parent at first; setWidget() at the end of the method hands it over to the scroll
    // area.
    KOVRA_NEW(widgetUrkundenFormVertical, QWidget);
    widgetUrkundenFormVertical->setSizePolicy(stretchedPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, 80));
    KOVRA_NEW(verticalLayoutUrkundenForm, QVBoxLayout, widgetUrkundenFormVertical);
    verticalLayoutUrkundenForm->setContentsMargins(0, 0, 0, 0);
    QWidget *column = widgetUrkundenFormVertical;

    KOVRA_NEW(labelUrkundenFormtitel, QLabel, column);
    labelUrkundenFormtitel->setFont(form_font(11, true));
    verticalLayoutUrkundenForm->addWidget(labelUrkundenFormtitel);

    // The form stays without a parent until it is added to the column's layout, so every widget in
    // it is given the column as its parent directly.
    KOVRA_NEW(formLayoutUrkundenTextfelder, QFormLayout);
    QFormLayout *form = formLayoutUrkundenTextfelder;
    KOVRA_NEW(labelUrkundenVeranstalter, QLabel, column);
    KOVRA_NEW(lineEditUrkundenVeranstalter, QLineEdit, column);
    addCaptionRow(form, labelUrkundenVeranstalter, lineEditUrkundenVeranstalter);
    KOVRA_NEW(labelUrkundenOrt, QLabel, column);
    KOVRA_NEW(lineEditUrkundenOrtDatum, QLineEdit, column);
    addCaptionRow(form, labelUrkundenOrt, lineEditUrkundenOrtDatum);
    // Not to be confused with labelUrkundenVeranstaltung, the caption in the header. This pair
    // belongs to the text printed on the certificate, while the header selects the event to work
    // on.
    KOVRA_NEW(labelUrkundenFelderVeranstaltung, QLabel, column);
    KOVRA_NEW(lineEditUrkundenVeranstaltung, QLineEdit, column);
    addCaptionRow(form, labelUrkundenFelderVeranstaltung, lineEditUrkundenVeranstaltung);
    // The caption shown for this field is "Wettkampf", so the name on screen differs from the one
    // in the code.
    KOVRA_NEW(labelUrkundenDisziplin, QLabel, column);
    KOVRA_NEW(lineEditUrkundenDisziplin, QLineEdit, column);
    addCaptionRow(form, labelUrkundenDisziplin, lineEditUrkundenDisziplin);
    KOVRA_NEW(labelUrkundenVereinsleitung, QLabel, column);
    KOVRA_NEW(lineEditUrkundenVereinsleitung, QLineEdit, column);
    addCaptionRow(form, labelUrkundenVereinsleitung, lineEditUrkundenVereinsleitung);
    KOVRA_NEW(labelUrkundenKampfgericht, QLabel, column);
    KOVRA_NEW(lineEditUrkundenKampfgericht, QLineEdit, column);
    addCaptionRow(form, labelUrkundenKampfgericht, lineEditUrkundenKampfgericht);
    KOVRA_NEW(labelUrkundenMeistertitel, QLabel, column);
    KOVRA_NEW(lineEditUrkundenMeistertitel, QLineEdit, column);
    addCaptionRow(form, labelUrkundenMeistertitel, lineEditUrkundenMeistertitel);

    KOVRA_NEW(labelUrkundenDescription, QLabel, column);
    // Plain text, so the quoted class names show their quotes literally.
    labelUrkundenDescription->setTextFormat(Qt::PlainText);
    labelUrkundenDescription->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    labelUrkundenDescription->setWordWrap(true);
    // Using rowCount() as the row number appends a row. The seven captioned fields occupy rows 0
    // to 6, so rowCount() is 7 and the text lands in row 7. Only the field side is filled, which
    // puts the text under the line edits; the later hints work the same way and need no change
    // when a row is inserted.
    form->setWidget(form->rowCount(), QFormLayout::FieldRole, labelUrkundenDescription);

    KOVRA_NEW(labelUrkundenBild, QLabel, column);
    KOVRA_NEW(comboBoxUrkundenBild, QComboBox, column);
    // Reserves index 0 for the entry without a picture. setItemText() silently does nothing for an
    // index that does not exist, so without this item the entry would be missing.
    comboBoxUrkundenBild->addItem(QString());
    form->addRow(labelUrkundenBild, comboBoxUrkundenBild);

    KOVRA_NEW(labelUrkundenBilderHinweis, QLabel, column);
    labelUrkundenBilderHinweis->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    labelUrkundenBilderHinweis->setWordWrap(true);
    // The folder link goes to the shell as a signal instead of being opened here.
    labelUrkundenBilderHinweis->setOpenExternalLinks(false);
    form->setWidget(form->rowCount(), QFormLayout::FieldRole, labelUrkundenBilderHinweis);

    // Created without a text, and retranslatePageUrkunden() leaves it alone, so a change of
    // language does not alter what it currently shows.
    KOVRA_NEW(labelUrkundenSchriftenwarnung, QLabel, column);
    labelUrkundenSchriftenwarnung->setFont(form_font(11, true));
    labelUrkundenSchriftenwarnung->setWordWrap(true);
    form->setWidget(form->rowCount(), QFormLayout::FieldRole, labelUrkundenSchriftenwarnung);

    // Keeps the rows at the top of the column.
    form->setItem(form->rowCount(), QFormLayout::FieldRole,
                  new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    verticalLayoutUrkundenForm->addLayout(form, 1);

    // Must come after the layout has been set on the widget: a layout added later would leave the
    // contents of the scroll area invisible.
    scrollAreaUrkundenTextfelder->setWidget(widgetUrkundenFormVertical);
    horizontalLayoutUrkundenBody->addWidget(scrollAreaUrkundenTextfelder);
}

// Builds the middle column, a caption above the text editor, and appends it to the body. The
// editor has the only stretch and so receives all the spare height.
void Ui_PageUrkunden::setupUrkundenVorschau()
{
    KOVRA_NEW(widgetUrkundenVorschauVertical, QWidget, widgetUrkundenHorizontal);
    widgetUrkundenVorschauVertical->setSizePolicy(stretchedPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, 80));
    KOVRA_NEW(verticalLayoutUrkundenVorschau, QVBoxLayout, widgetUrkundenVorschauVertical);
    verticalLayoutUrkundenVorschau->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(labelUrkundenVorschau, QLabel, widgetUrkundenVorschauVertical);
    labelUrkundenVorschau->setFont(form_font(11, true));
    verticalLayoutUrkundenVorschau->addWidget(labelUrkundenVorschau);

    // Editable on purpose: what the user types into the preview is printed with it. Only the base
    // colour is set, so the beige paper survives every colour theme.
    KOVRA_NEW(textEditUrkundenVorschau, QTextEdit, widgetUrkundenVorschauVertical);
    QPalette palette;
    const QBrush paper(QColor(230, 225, 190), Qt::SolidPattern);
    const QBrush disabledPaper(QColor(243, 243, 243), Qt::SolidPattern);
    // Each colour group is set separately. If only the active one were set, the paper would change
    // colour as soon as the window lost the focus. A disabled preview turns light grey, which
    // shows that it cannot be edited.
    palette.setBrush(QPalette::Active, QPalette::Base, paper);
    palette.setBrush(QPalette::Inactive, QPalette::Base, paper);
    palette.setBrush(QPalette::Disabled, QPalette::Base, disabledPaper);
    textEditUrkundenVorschau->setPalette(palette);
    verticalLayoutUrkundenVorschau->addWidget(textEditUrkundenVorschau, 1);

    horizontalLayoutUrkundenBody->addWidget(widgetUrkundenVorschauVertical);
}

// Builds the right column: association, age classes, number of places and the output buttons,
// separated by sunken lines. It is appended last and so stands at the right edge.
void Ui_PageUrkunden::setupUrkundenButtons()
{
    KOVRA_NEW(widgetUrkundenButtonsVertical, QWidget, widgetUrkundenHorizontal);
    widgetUrkundenButtonsVertical->setSizePolicy(stretchedPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, 25));
    KOVRA_NEW(verticalLayoutUrkundenButtons, QVBoxLayout, widgetUrkundenButtonsVertical);
    verticalLayoutUrkundenButtons->setSpacing(12);
    verticalLayoutUrkundenButtons->setContentsMargins(-1, 24, 0, -1);
    QWidget *column = widgetUrkundenButtonsVertical;
    QVBoxLayout *layout = verticalLayoutUrkundenButtons;

    // The names are easily mixed up: this label with the suffix _2 is the heading of the
    // association boxes, while labelUrkundenAltersklassen further down belongs to the age classes.
    KOVRA_NEW(labelUrkundenAltersklassen_2, QLabel, column);
    labelUrkundenAltersklassen_2->setFont(form_font(9));
    layout->addWidget(labelUrkundenAltersklassen_2);
    KOVRA_NEW(comboBoxUrkundenVerbandModus, QComboBox, column);
    // The certificates code attaches the modes by item index: the item order is fixed.
    for (int i = 0; i < 3; ++i)
        comboBoxUrkundenVerbandModus->addItem(QString());
    layout->addWidget(comboBoxUrkundenVerbandModus);
    KOVRA_NEW(comboBoxUrkundenVerbaende, QComboBox, column);
    // Index 0 is a prompt, not an association. Code that fills the box has to keep this item and
    // append after it, otherwise the next retranslation would overwrite the first real association
    // with the prompt.
    comboBoxUrkundenVerbaende->addItem(QString());
    layout->addWidget(comboBoxUrkundenVerbaende);

    KOVRA_NEW(lineUrkundenAltersklassen, QFrame, column);
    makeSunkenLine(lineUrkundenAltersklassen);
    layout->addWidget(lineUrkundenAltersklassen);
    KOVRA_NEW(labelUrkundenAltersklassen, QLabel, column);
    labelUrkundenAltersklassen->setFont(form_font(9));
    layout->addWidget(labelUrkundenAltersklassen);
    KOVRA_NEW(comboBoxUrkundenAltersklassen, QComboBox, column);
    // The last entry is a long sentence, and a combo box derives its preferred width from its
    // entries. The limit keeps that one entry from widening the whole column.
    comboBoxUrkundenAltersklassen->setMaximumWidth(225);
    // Four empty items for the texts at indexes 0 to 3. The first item added becomes the current
    // one, so separation by age class is preselected.
    for (int i = 0; i < 4; ++i)
        comboBoxUrkundenAltersklassen->addItem(QString());
    layout->addWidget(comboBoxUrkundenAltersklassen);

    KOVRA_NEW(lineUrkundenPlaetze, QFrame, column);
    makeSunkenLine(lineUrkundenPlaetze);
    layout->addWidget(lineUrkundenPlaetze);
    KOVRA_NEW(widgetUrkundenPlaetzeForm, QWidget, column);
    KOVRA_NEW(formLayoutUrkundenPlaetze, QFormLayout, widgetUrkundenPlaetzeForm);
    formLayoutUrkundenPlaetze->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(labelUrkundenPlaetze, QLabel, widgetUrkundenPlaetzeForm);
    KOVRA_NEW(spinBoxUrkundenPlaetze, QSpinBox, widgetUrkundenPlaetzeForm);
    // By default every ranked runner gets a certificate.
    spinBoxUrkundenPlaetze->setRange(1, 9999);
    // The range has to be set first. A spin box starts with an upper limit of 99 and would cut
    // 9999 down to that.
    spinBoxUrkundenPlaetze->setValue(9999);
    formLayoutUrkundenPlaetze->addRow(labelUrkundenPlaetze, spinBoxUrkundenPlaetze);
    KOVRA_NEW(labeUrkundenPlaetzeHilfe, QLabel, widgetUrkundenPlaetzeForm);
    labeUrkundenPlaetzeHilfe->setFont(form_font(9));
    // Row 0 holds the caption and the spin box, so the hint goes into row 1, on the caption's
    // side.
    formLayoutUrkundenPlaetze->setWidget(1, QFormLayout::LabelRole, labeUrkundenPlaetzeHilfe);
    layout->addWidget(widgetUrkundenPlaetzeForm);

    KOVRA_NEW(lineUrkundenDrucken, QFrame, column);
    makeSunkenLine(lineUrkundenDrucken);
    layout->addWidget(lineUrkundenDrucken);
    KOVRA_NEW(labelUrkundenDrucken, QLabel, column);
    labelUrkundenDrucken->setFont(form_font(9));
    layout->addWidget(labelUrkundenDrucken);
    KOVRA_NEW(pushButtonUrkundenDrucken, QPushButton, column);
    layout->addWidget(pushButtonUrkundenDrucken);
    KOVRA_NEW(pushButtonUrkundenDruckvorschau, QPushButton, column);
    layout->addWidget(pushButtonUrkundenDruckvorschau);
    KOVRA_NEW(pushButtonUrkundenSpeichern, QPushButton, column);
    layout->addWidget(pushButtonUrkundenSpeichern);
    KOVRA_NEW(pushButtonUrkundenCsv, QPushButton, column);
    layout->addWidget(pushButtonUrkundenCsv);
    KOVRA_NEW(labelUrkundenPdfHinweis, QLabel, column);
    layout->addWidget(labelUrkundenPdfHinweis);
    // Absorbs the spare height, so the controls stay together at the top instead of spreading over
    // the column.
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    horizontalLayoutUrkundenBody->addWidget(widgetUrkundenButtonsVertical);
}

// Writes the texts of the whole page, including those of the reserved combo box items. It needs
// all setup methods to have run, as the pointers are not checked. It can be repeated after a
// language change: selections, line edits and the contents of the preview are not touched.
void Ui_PageUrkunden::retranslatePageUrkunden()
{
    titleUrkunden->setText(tr("Urkunden"));
    labelUrkundenVeranstaltung->setText(tr("A&ktuelle Veranstaltung: "));
    labelUrkundenWettkampf->setText(tr("Aktuelles &Rennen: "));

    labelUrkundenFormtitel->setText(tr("Textfelder"));
    labelUrkundenVeranstalter->setText(tr("Veranstalter"));
    labelUrkundenOrt->setText(tr("Ort / Datum"));
    labelUrkundenFelderVeranstaltung->setText(tr("Veranstaltung"));
    labelUrkundenDisziplin->setText(tr("Wettkampf"));
    labelUrkundenVereinsleitung->setText(tr("Vereinsleitung"));
    labelUrkundenKampfgericht->setText(tr("Kampfgericht"));
    labelUrkundenMeistertitel->setText(tr("Meistertitel"));
    // This text only describes the rules for the title and does not apply them. If the rules or
    // the class limits change, the wording here and its translations have to follow.
    labelUrkundenDescription->setText(
        tr("In Damen-Klassen wird an \"Meister\" ein \"in\" angehängt. In der Klasse \"U8\" wird kein Titel "
           "verwendet. In den Klassen \"U10\" bis \"U16\" wird \"Meister\" durch \"Schülermeister\" ersetzt, in der "
           "Klasse \"U18\" durch \"Jugendmeister\", in der Klasse \"U21\" durch \"Juniorenmeister\" und in den "
           "Klassen ab \"Ü50\" durch \"Seniorenmeister\"."));
    labelUrkundenBild->setText(tr("Bild"));
    comboBoxUrkundenBild->setItemText(0, tr("kein Bild verwenden"));
    labelUrkundenBilderHinweis->setToolTip(tr("png/gif/jpg/svg aus dem Unterverzeichnis Urkunden"));
    labelUrkundenBilderHinweis->setStatusTip(tr("png/gif/jpg/svg aus dem Unterverzeichnis Urkunden"));
    labelUrkundenBilderHinweis->setWhatsThis(
        tr("<html><head/><body><p>Alle *.png, *.jpg, *.gif und *.svg-Dateien im Unterverzeichnis</p>"
           "<p>&quot;Urkunden&quot; können hier ausgewählt werden.</p>"
           "<p>Weitere Bilddateien können in dieses Verzeichnis kopiert werden.</p>"
           "<p>Sie erscheinen in der Auswahlliste, sobald die Seite erneut geöffnet wird.</p></body></html>"));
    // The link colour stays written as "color: rgb(r, g, b)": the theme switch rewrites it.
    labelUrkundenBilderHinweis->setText(
        tr("<html><head/><body><p>Alle *.png, *.jpg, *.gif und *.svg-Dateien im Unterverzeichnis "
           "<a href=\"/Urkunden\"><span style=\" text-decoration: underline; color: rgb(0, 0, 128);\">"
           "Urkunden</span></a>"
           " können hier ausgewählt werden. Weitere Bilddateien können in dieses Verzeichnis kopiert werden und "
           "erscheinen in der Auswahlliste, sobald die Seite erneut geöffnet wird.<br>"
           "Das hier gewählte Logo kann auch auf Start- und Ergebnislisten gedruckt werden (siehe die Checkboxen "
           "dort). Die Logo-Auswahl wird mit der Veranstaltung gespeichert, nicht mit dem Rennen.</p></body></html>"));

    labelUrkundenVorschau->setText(tr("Vorschau (der Ausdruck hat keine Hintergrundfarbe)"));

    labelUrkundenAltersklassen_2->setText(tr("Verbandswertung"));
    comboBoxUrkundenVerbandModus->setItemText(0, tr("Alle Verbände zusammen"));
    // The entries at indexes 1 and 2 end with a colon because the box directly below completes
    // them with the association. Moving that box away would leave both sentences unfinished.
    comboBoxUrkundenVerbandModus->setItemText(1, tr("mit Verbandswertung für:"));
    comboBoxUrkundenVerbandModus->setItemText(2, tr("nur Läufer aus Verband:"));
    comboBoxUrkundenVerbaende->setItemText(0, tr("ggf. Verband auswählen"));
    labelUrkundenAltersklassen->setText(tr("Altersklassen"));
    comboBoxUrkundenAltersklassen->setItemText(0, tr("nach Altersklassen getrennt"));
    comboBoxUrkundenAltersklassen->setItemText(1, tr("nur nach Geschlecht getrennt"));
    comboBoxUrkundenAltersklassen->setItemText(2, tr("keine Trennung"));
    comboBoxUrkundenAltersklassen->setItemText(
        3, tr("nach Startreihenfolge der Klassen (ggf. mehrere Altersklassen zusammengefasst)"));
    // Caption, number and hint read as one sentence. With 3 in the box it says places 1 to 3, and
    // the hint adds that this may count for each age class separately.
    labelUrkundenPlaetze->setText(tr("Für Plätze 1 bis"));
    labeUrkundenPlaetzeHilfe->setText(tr("(ggf. pro Altersklasse)"));
    labelUrkundenDrucken->setText(tr("Drucken/speichern"));
    pushButtonUrkundenDrucken->setText(tr("&Urkunden drucken"));
    pushButtonUrkundenDruckvorschau->setText(tr("Druckv&orschau"));
    pushButtonUrkundenSpeichern->setText(tr("als HTML-Datei &speichern"));
    pushButtonUrkundenCsv->setText(tr("Serienbrief-&CSV"));
    // The label does not wrap, so the line breaks are written into the text. They keep the hint
    // from widening the column, and a translation has to set its own.
    labelUrkundenPdfHinweis->setText(tr("Hinweis: zum Erstellen einer\npdf-Datei den \"Drucken\"-\nDialog benutzen"));
}
