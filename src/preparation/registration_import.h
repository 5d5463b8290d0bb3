#pragma once
// Writes the answers of the RKM registration system: its events (with one race per known
// discipline) and the registrations of one event as competitors. Stored rows are never
// overwritten; colliding ones are skipped and not counted.

#include <QVariant>

class RegistrationImport
{
public:
    struct Veranstaltungen
    {
        int veranstaltungen = 0;
        int wettkaempfe = 0;
    };

    // `answer` is the web client's answer, whose "r" holds the list of events. Inserts the events
    // not stored yet and a two-run race for each of their disciplines that the program knows, in
    // one transaction. Throws KovraApplicationError for an answer without events and
    // KovraDatabaseException when the database refuses.
    static Veranstaltungen veranstaltungen_to_db(const QVariant &answer);

    // `answer`'s "r" holds the registrations; the first one's `veranstaltungs_id` names the event
    // in the registration system. Returns the number of competitors inserted. Throws
    // KovraApplicationError for an answer without registrations or an event not stored locally,
    // KovraDatabaseException when the database refuses.
    static int meldungen_to_db(const QVariant &answer);
};
