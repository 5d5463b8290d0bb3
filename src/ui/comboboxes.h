#pragma once
// Refills of the shared selection boxes. A refill drops every slot connected to the box's index
// change, so no handler runs while it works, and then connects only the handlers its caller
// passes. Placeholder items carry the data 0; the caller refreshes what depends on the box.

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QVariant;
class UserPrompts;

class ComboBoxes
{
public:
    using Handler = std::function<void(int)>;
    using Handlers = QList<Handler>;

    // A database error while reading events, races, templates or points lists is shown through
    // `prompts` in a warning box without a window; the refill then returns false.
    static bool combobox_veranstaltungen_update(UserPrompts &prompts, QComboBox *box,
                                                const Handlers &index_changed_slots = {});
    static bool combobox_wettkaempfe_update(UserPrompts &prompts, QComboBox *veranstaltungen_box,
                                            QComboBox *wettkaempfe_box, QComboBox *laeufe_box,
                                            const Handlers &index_changed_slots = {});
    static void combobox_laeufe_update(QComboBox *laeufe_box, QComboBox *wettkaempfe_box,
                                       const Handlers &index_changed_slots = {});
    static bool combobox_altersklassen_vorlagen_update(UserPrompts &prompts, QComboBox *box,
                                                       const Handlers &index_changed_slots = {});
    static bool combobox_dsv_listen_update(UserPrompts &prompts, QComboBox *box, const Handlers &index_changed_slots = {});
    // The images directly in `folder` (gif, png, jpg, svg), then the two built-in logos.
    static void combobox_bilder_update(QComboBox *box, const QString &folder, const Handlers &index_changed_slots = {});
    static void combobox_verbaende_update(QComboBox *box, int wettkampf_id, const Handlers &index_changed_slots = {});
    // The start-order boxes are filled once, when empty, and never cleared.
    static void combobox_startreihenfolge_1_init(QComboBox *box, const Handlers &index_changed_slots = {});
    static void combobox_startreihenfolge_2_init(QComboBox *box, const Handlers &index_changed_slots = {});

private:
    static void drop_handlers(QComboBox *box);
    static void connect_handlers(QComboBox *box, const Handlers &handlers);
    static int current_id(const QComboBox *box);
    // Shows a database error in a warning box and leaves the box empty without handlers.
    static bool refill_failed(UserPrompts &prompts, QComboBox *box, const QString &message);
};

// Makes the first item whose data equals `new_data` current (a number never equals a text);
// nothing changes when none matches.
void combobox_set_current_data(QComboBox *combobox, const QVariant &new_data);

// Leaves the box holding only a choice of `id`, without running its handlers, so that its next
// refill keeps that choice (the refills keep the choice they find): a page restores a choice of
// an earlier run of the program this way.
void combobox_preselect(QComboBox *combobox, int id);
