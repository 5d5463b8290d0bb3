/*
 * Fills selection boxes from the database, an image folder or fixed lists and keeps the choice
 * that was made before. A refill notes the current choice, drops the handlers, clears the box,
 * adds the items, chooses the noted item again and connects the handlers last, so that neither the
 * clearing nor the restored choice reaches them. Some boxes find the old choice by item data,
 * others by shown text. The race box reads its event from the event box and the run box its race
 * from the race box, so they have to be refilled in that order.
 */
#include "ui/comboboxes.h"

#include "core/app_context.h"
#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QDir>
#include <QFileInfo>

void ComboBoxes::drop_handlers(QComboBox *box)
{
    // Without this a second refill would connect the same handlers again, and one change of the
    // choice would run them twice.
    QObject::disconnect(box, &QComboBox::currentIndexChanged, nullptr, nullptr);
}

void ComboBoxes::connect_handlers(QComboBox *box, const Handlers &handlers)
{
    // Each connection holds its own copy of the handler, as the caller's list may be gone when the
    // index changes. Qt runs them in the order of the list, and with the box as context they end
    // together with it.
    for (const Handler &handler : handlers)
        QObject::connect(box, &QComboBox::currentIndexChanged, box,
                         guarded("combobox handler", [handler](int index) { handler(index); }));
}

int ComboBoxes::current_id(const QComboBox *box)
{
    // An empty box and an item without data both give -1, which keeps them apart from a
    // placeholder's 0.
    const QVariant data = box->currentData();
    return data.isValid() ? data.toInt() : -1;
}

// Called after the handlers were dropped, so the clearing runs none of them. The result is fixed
// at false so that a catch block can return it directly.
bool ComboBoxes::refill_failed(UserPrompts &prompts, QComboBox *box, const QString &message)
{
    box->clear();
    MessageBoxes(prompts).msg_box(QMessageBox::Warning, tr("Fehler"), message, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

bool ComboBoxes::combobox_veranstaltungen_update(UserPrompts &prompts, QComboBox *box,
                                                 const Handlers &index_changed_slots)
{
    const int remembered = current_id(box);
    drop_handlers(box);
    box->clear();
    std::optional<QVariantList> rows;
    try {
        rows = KovraDatabase::select(
            QStringLiteral("SELECT id, bezeichnung, bezeichnung_kurz FROM veranstaltungen ORDER BY datum_von DESC"));
    } catch (const KovraDatabaseException &e) {
        return refill_failed(prompts, box, e.message);
    }
    if (!rows || rows->isEmpty()) {
        box->addItem(tr("Keine Veranstaltung gefunden"), 0);
        return false;
    }
    // A single event gets no prompt: Qt makes the first item added to an empty box current, so
    // that event is chosen at once. With two or more the prompt comes first and stays current
    // unless the remembered id is found.
    if (rows->size() > 1)
        box->addItem(tr("Bitte Veranstaltung auswählen"), 0);
    for (const QVariant &row : *rows) {
        const QVariantList values = row.toList();
        const QString kurz = values.value(2).toString();
        // The short name is shown if there is one, otherwise the first 25 characters of the full
        // name.
        box->addItem(kurz.isEmpty() ? values.value(1).toString().left(25) : kurz, values.value(0).toInt());
    }
    combobox_set_current_data(box, remembered);
    connect_handlers(box, index_changed_slots);
    return true;
}

// The run box may be null. It is emptied here whenever its race is no longer among those listed,
// but refilling it is left to combobox_laeufe_update.
bool ComboBoxes::combobox_wettkaempfe_update(UserPrompts &prompts, QComboBox *veranstaltungen_box,
                                             QComboBox *wettkaempfe_box, QComboBox *laeufe_box,
                                             const Handlers &index_changed_slots)
{
    const int remembered = current_id(wettkaempfe_box);
    const QVariant event = veranstaltungen_box->currentData();
    drop_handlers(wettkaempfe_box);
    wettkaempfe_box->clear();
    std::optional<QVariantList> rows;
    try {
        // An event box without data asks for event 0, the same value its prompt carries.
        rows = KovraDatabase::select(
            QStringLiteral("SELECT id, name, disziplin FROM wettkaempfe WHERE veranstaltungs_id = :id ORDER BY id"),
            {{QStringLiteral(":id"), event.isValid() ? event.toInt() : 0}});
    } catch (const KovraDatabaseException &e) {
        if (laeufe_box)
            laeufe_box->clear();
        return refill_failed(prompts, wettkaempfe_box, e.message);
    }
    if (!rows || rows->isEmpty()) {
        wettkaempfe_box->addItem(tr("Keine Wettkämpfe gefunden"), 0);
        if (laeufe_box)
            laeufe_box->clear();
        return false;
    }
    if (rows->size() > 1)
        wettkaempfe_box->addItem(tr("Bitte Wettkampf auswählen"), 0);
    bool found = false;
    for (const QVariant &row : *rows) {
        const QVariantList values = row.toList();
        const QString disziplin = values.value(2).toString();
        const int id = values.value(0).toInt();
        // With race 7 remembered, a list of races 4 and 7 sets this. After a change to an event
        // with races 9 and 12 it stays false, and the runs of race 7 are cleared from the run box
        // below.
        found = found || id == remembered;
        wettkaempfe_box->addItem(
            disziplin.isEmpty() ? values.value(1).toString() : values.value(1).toString() + " (" + disziplin + ")", id);
    }
    combobox_set_current_data(wettkaempfe_box, remembered);
    // The run box still has its own handlers at this point, so emptying a filled one reports index
    // -1 to them.
    if (!found && laeufe_box)
        laeufe_box->clear();
    connect_handlers(wettkaempfe_box, index_changed_slots);
    return true;
}

void ComboBoxes::combobox_laeufe_update(QComboBox *laeufe_box, QComboBox *wettkaempfe_box,
                                        const Handlers &index_changed_slots)
{
    const QVariant race = wettkaempfe_box->currentData();
    // The query comes before any change to the box and no exception is caught here. If it throws,
    // the error goes to the caller and the box still has its items and handlers.
    const QVariant laeufe = KovraDatabase::select_one_field(QStringLiteral("SELECT laeufe FROM wettkaempfe WHERE id = :id"),
                                                            {{QStringLiteral(":id"), race.isValid() ? race.toInt() : 0}});
    const int remembered = current_id(laeufe_box);
    drop_handlers(laeufe_box);
    laeufe_box->clear();
    if (!laeufe.isValid())
        return;
    laeufe_box->addItem(tr("Bitte Lauf auswählen"), 0);
    // The data is the run's number: a race with 2 runs gives the items 1 and 2 after the prompt. A
    // remembered run 3 is then not found, and the prompt stays current.
    for (int lauf = 1; lauf <= laeufe.toInt(); ++lauf)
        laeufe_box->addItem(QString::number(lauf) + tr(". Lauf"), lauf);
    combobox_set_current_data(laeufe_box, remembered);
    connect_handlers(laeufe_box, index_changed_slots);
}

bool ComboBoxes::combobox_altersklassen_vorlagen_update(UserPrompts &prompts, QComboBox *box,
                                                        const Handlers &index_changed_slots)
{
    // Before the first fill the box holds only the form's prompt: choose the FIS/DWO template then.
    const QString remembered = box->count() == 1 ? QStringLiteral("FIS/DWO") : box->currentText();
    // The prompt's wording belongs to the form and is held only in the first item, so it must be
    // read before the box is cleared.
    const QString prompt = box->itemText(0);
    drop_handlers(box);
    box->clear();
    std::optional<QVariantList> rows;
    try {
        rows = KovraDatabase::select(
            QStringLiteral("SELECT id, name FROM altersklassen_vorlagen ORDER BY name COLLATE deutsch"));
    } catch (const KovraDatabaseException &e) {
        return refill_failed(prompts, box, e.message);
    }
    box->addItem(prompt, 0);
    // The box then holds just the prompt again, so the next refill goes for FIS/DWO once more.
    if (!rows || rows->isEmpty())
        return false;
    for (const QVariant &row : *rows)
        box->addItem(row.toList().value(1).toString(), row.toList().value(0).toInt());
    // The search goes by name because the first choice is known by name only. If no template has
    // that name, the prompt at index 0 stays current.
    const int index = box->findText(remembered, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
    connect_handlers(box, index_changed_slots);
    return true;
}

bool ComboBoxes::combobox_dsv_listen_update(UserPrompts &prompts, QComboBox *box, const Handlers &index_changed_slots)
{
    const int remembered = current_id(box);
    drop_handlers(box);
    box->clear();
    std::optional<QVariantList> rows;
    try {
        rows = KovraDatabase::select(QStringLiteral("SELECT id, dateiname, kategorie, kalenderwoche FROM dsv_punktelisten "
                                                    "ORDER BY kalenderwoche DESC, kategorie ASC"));
    } catch (const KovraDatabaseException &e) {
        return refill_failed(prompts, box, e.message);
    }
    if (!rows || rows->isEmpty()) {
        box->addItem(tr("Keine Punktelisten gefunden"), 0);
        return false;
    }
    for (const QVariant &row : *rows) {
        const QVariantList v = row.toList();
        box->addItem(v.value(1).toString() + " (" + v.value(2).toString() + " - " + v.value(3).toString() + ")",
                     v.value(0).toInt());
    }
    // There is no prompt here, so the first row, the one with the highest kalenderwoche, is
    // current after filling. An empty box (-1) or the item for no lists (0) leaves it so.
    if (remembered > 0)
        combobox_set_current_data(box, remembered);
    connect_handlers(box, index_changed_slots);
    return true;
}

void ComboBoxes::combobox_bilder_update(QComboBox *box, const QString &folder, const Handlers &index_changed_slots)
{
    // Image items have no data of their own: the path is both what is shown and what identifies
    // the choice.
    const QString remembered = box->currentText();
    drop_handlers(box);
    box->clear();
    box->addItem(tr("kein Bild verwenden"), -1);
    static const QStringList extensions = {QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("jpg"),
                                           QStringLiteral("svg")};
    QStringList images;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // The suffix is compared in lower case, so a file ending in .PNG is taken as well.
        if (extensions.contains(entry.suffix().toLower()))
            images << entry.absoluteFilePath();
    }
    images.sort(Qt::CaseSensitive);
    for (const QString &image : std::as_const(images))
        box->addItem(image);
    for (const char *logo : {"quistor_logo_t.png", "rkm_logo.svg"})
        box->addItem(VelmorAppContext::get_resource(QString::fromLatin1(logo)));
    // An image that has left the folder is not found, and the box falls back to the first item, no
    // image.
    const int index = box->findText(remembered, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
    connect_handlers(box, index_changed_slots);
}

void ComboBoxes::combobox_verbaende_update(QComboBox *box, int wettkampf_id, const Handlers &index_changed_slots)
{
    // Index 0 holds the prompt or the note that there are none, so only a later index counts as a
    // choice to restore.
    const QString remembered = box->currentIndex() > 0 ? box->currentText() : QString();
    drop_handlers(box);
    box->clear();
    QVariantList verbaende;
    // Race 0 means that no race is chosen; the query is skipped and the box shows that nothing is
    // available.
    if (wettkampf_id != 0) {
        const auto rows = KovraDatabase::select(
            QStringLiteral("SELECT DISTINCT w.verband FROM wettkaempfer w JOIN starter s ON s.wettkaempfer_id = w.id "
                           "WHERE s.wettkampf_id = :id AND w.verband IS NOT NULL AND w.verband <> '' "
                           "ORDER BY w.verband COLLATE deutsch"),
            {{QStringLiteral(":id"), wettkampf_id}});
        if (rows)
            verbaende = *rows;
    }
    if (verbaende.isEmpty()) {
        box->addItem(tr("Keine Verbände verfügbar"));
    } else {
        box->addItem(tr("ggf. Verband auswählen"));
        // The query has one column, and each entry is used as the plain value here, not unpacked
        // as a list of columns as in the refills above.
        for (const QVariant &verband : std::as_const(verbaende))
            box->addItem(verband.toString());
        const int index = remembered.isEmpty() ? -1 : box->findText(remembered, Qt::MatchExactly);
        if (index > 0)
            box->setCurrentIndex(index);
    }
    connect_handlers(box, index_changed_slots);
}

void ComboBoxes::combobox_startreihenfolge_1_init(QComboBox *box, const Handlers &index_changed_slots)
{
    // A filled box returns before the handlers are connected, so they are connected once only. A
    // later call with other handlers has no effect.
    if (box->count() > 0)
        return;
    using Kovra::Startreihenfolge;
    // The data of each item is the number of its enum value, so the choice does not depend on the
    // order of the lines here.
    const QList<QPair<QString, int>> items = {
        {tr("Bitte auswählen"), 0},
        {tr("nach Altersklassen gemäß Wert \"Startreihenfolge\""), int(Startreihenfolge::ak_aufsteigend)},
        {tr("zuerst weibliche gemeinsam, dann männliche gemeinsam"), int(Startreihenfolge::d_h_alle_gelost)},
        {tr("DSV Aktive oder DSV Schüler Kat 2: beste 15 gelost, dann Punkte aufsteigend"),
         int(Startreihenfolge::d_h_erste_15_gelost)},
        {tr("DSV Schüler Kat 3: nach Reglement A.7.9"), int(Startreihenfolge::dsv_schueler_kat3)},
        {tr("Skischul- oder Firmenrennen: nach Gruppen (Feld \"Verband\")"), int(Startreihenfolge::verband)},
        {tr("Gruppiert nach Altersklassen-Startreihenfolge (AKs/Geschlechter mit gleicher Position gemeinsam)"),
         int(Startreihenfolge::nur_sr_gleiche_zusammen)}};
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    connect_handlers(box, index_changed_slots);
}

void ComboBoxes::combobox_startreihenfolge_2_init(QComboBox *box, const Handlers &index_changed_slots)
{
    // The same rule as for the first start order: only the call that fills the box connects
    // handlers.
    if (box->count() > 0)
        return;
    using R = ResultModes::Reihenfolge;
    const QList<QPair<QString, int>> items = {
        {tr("wie im 1. Lauf"), int(R::Startnummern)},
        {tr("nach Zeiten umgekehrt je Altersklasse"), int(R::ZeitenProKlasse)},
        {tr("nach Startnummern umgekehrt je Altersklasse"), int(R::StartnummernProKlasse)},
        {tr("FIS/DSV: erste 30 umgekehrt nach Zeit je Geschlecht, dann langsamere"), int(R::Fis30)},
        {tr("erste 15 umgekehrt nach Zeit je Geschlecht, dann langsamere"), int(R::Fis15)},
        {tr("nur erste 30 umgekehrt nach Zeit je Geschlecht, langsamere nicht startberechtigt"), int(R::Nur30)},
        {tr("nur erste 15 umgekehrt nach Zeit je Geschlecht, langsamere nicht startberechtigt"), int(R::Nur15)}};
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    connect_handlers(box, index_changed_slots);
}

void combobox_set_current_data(QComboBox *combobox, const QVariant &new_data)
{
    // Only text and non-text are told apart, so numbers of different width still match: an int 5
    // finds a long long 5, while the text "5" does not.
    const bool wantText = new_data.typeId() == QMetaType::QString;
    for (int i = 0; i < combobox->count(); ++i) {
        const QVariant data = combobox->itemData(i);
        const bool isText = data.typeId() == QMetaType::QString;
        // Items without data are passed over, so an invalid value selects nothing.
        if (data.isValid() && isText == wantText && data == new_data) {
            combobox->setCurrentIndex(i);
            return;
        }
    }
}

void combobox_preselect(QComboBox *combobox, int id)
{
    // Clearing and adding would move the index to -1 and then to 0; the blocker keeps both from
    // the handlers, which stay connected.
    const QSignalBlocker quiet(combobox);
    combobox->clear();
    // The added item becomes current, so current_id() returns `id` at the next refill: with 7
    // here, race 7 is chosen again if it is in the list. Refills that go by shown text do not pick
    // this up.
    combobox->addItem(QString(), id);
}
