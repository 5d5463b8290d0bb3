#pragma once
// Catalogue of the editing views. Each names the table-model class that shows it; the editable
// columns are exactly those the view's update triggers carry into the tables.

#include "database/table_definitions.h"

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
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("v_startliste");
    explicit TableVStartliste(bool apply_maxlength = false);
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
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("v_ergebnisliste");
    explicit TableVErgebnisliste(bool apply_maxlength = false);
};
