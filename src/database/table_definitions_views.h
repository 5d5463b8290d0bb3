#pragma once
// Catalogue of the editing views. Each names the table-model class that shows it; the editable
// columns are exactly those the view's update triggers carry into the tables.

#include "core/constants.h"
#include "database/table_definitions.h"

// Counts a record's fields, so that a view's record is checked against the number of runs.
#define KOVRA_COUNT_FIELD(field) +1

class TableVStarter : public AbstractTableInfo
{
public:
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(wettkampf_id) X(wettkaempfer_id) X(wettkampf_altersklassen_id) X(name)                   \
    X(wettkampf_altersklasse) X(berechnete_altersklasse) X(berechnete_altersklassen_id) X(startnummer) \
    X(geschlecht) X(verband) X(punkte)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("v_starter");
    explicit TableVStarter(bool apply_maxlength = false);
};

class TableVStartliste : public AbstractTableInfo
{
public:
#define KOVRA_FIELDS(X)                                                                             \
    X(starter_id) X(wettkampf_id) X(startnummer) X(wettkampf_altersklasse) X(wettkampf_altersklassen_id) \
    X(name) X(jahrgang) X(verein) X(verband) X(geschlecht) X(punkte) X(code) X(startposition_1)      \
    X(startposition_2) X(startposition_3) X(startposition_4)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
    static_assert(0 KOVRA_FIELDS(KOVRA_COUNT_FIELD) == 12 + Kovra::MAX_LAEUFE, "one start position per run");
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("v_startliste");
    explicit TableVStartliste(bool apply_maxlength = false);
    // The start-order column of run `lauf`; run 1's for any number that is no later run.
    static QString startposition(int lauf);
};

class TableVErgebnisliste : public AbstractTableInfo
{
public:
#define KOVRA_FIELDS(X)                                                                             \
    X(starter_id) X(wettkampf_id) X(startnummer) X(wettkampf_altersklasse) X(wettkampf_altersklasse_kurz) \
    X(altersklassen_id) X(geschlecht) X(name) X(jahrgang) X(verein) X(verband)                       \
    X(zeit_1) X(zeit_1_gueltig) X(kommentar_1) X(zeit_2) X(zeit_2_gueltig) X(kommentar_2)            \
    X(zeit_3) X(zeit_3_gueltig) X(kommentar_3) X(zeit_4) X(zeit_4_gueltig) X(kommentar_4)            \
    X(zeit_1_zwischenzeit_1) X(zeit_1_zwischenzeit_2) X(zeit_1_zwischenzeit_3)                       \
    X(zeit_2_zwischenzeit_1) X(zeit_2_zwischenzeit_2) X(zeit_2_zwischenzeit_3)                       \
    X(zeit_3_zwischenzeit_1) X(zeit_3_zwischenzeit_2) X(zeit_3_zwischenzeit_3)                       \
    X(zeit_4_zwischenzeit_1) X(zeit_4_zwischenzeit_2) X(zeit_4_zwischenzeit_3)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
    static_assert(0 KOVRA_FIELDS(KOVRA_COUNT_FIELD) == 11 + (3 + Kovra::ZWISCHENZEITEN_JE_LAUF) * Kovra::MAX_LAEUFE,
                  "time, state, comment and intermediate times per run");
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("v_ergebnisliste");
    explicit TableVErgebnisliste(bool apply_maxlength = false);
};

#undef KOVRA_COUNT_FIELD
