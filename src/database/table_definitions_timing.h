/*
 * Pairs each timing table's column metadata with a record type. In every class a local
 * KOVRA_FIELDS list is expanded through KOVRA_ENTITY into the nested Entity, while the constructor
 * in the source file registers the matching columns at run time. The two lists are written by hand
 * and nothing here compares them, so a new column has to be entered in both, at the same position.
 */
#pragma once
// Catalogue of the timing tables and their reference tables.

#include "database/table_definitions.h"

class TableZeiten : public AbstractTableInfo
{
public:
// Lists stored columns only: the virtual startnummer that the constructor adds is absent.
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(starter_id) X(wettkampf_id) X(lauf_nr) X(zeitstempel_start) X(zeitstempel_ziel) X(zeit) \
    X(gueltig) X(geraete_index) X(geraete_name) X(geraete_datum_start) X(geraete_datum_ziel)         \
    X(created) X(kommentar) X(zeitstempel_zz1) X(zeitstempel_zz2) X(zeitstempel_zz3)                 \
    X(zwischenzeit1) X(zwischenzeit2) X(zwischenzeit3)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    // Static, so that it can be passed to the base-class constructor, which runs before any
    // non-static member of this class exists.
    static inline const QString table_name = QStringLiteral("zeiten");
    explicit TableZeiten(bool apply_maxlength = false);
};

class TableZeitenLog : public AbstractTableInfo
{
public:
// The macro can be given another list here only because the previous class ended its use with
// #undef.
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(geraete_zeitstempel) X(station) X(geraete_index) X(name) X(datum) X(geraete_zeit) X(created)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("zeiten_log");
    explicit TableZeitenLog(bool apply_maxlength = false);
};

class TableEreignisLog : public AbstractTableInfo
{
public:
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(geraete_zeitstempel) X(station) X(geraete_index) X(geraete_name) X(geraete_zeit) X(created)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("ereignis_log");
    explicit TableEreignisLog(bool apply_maxlength = false);
};

class TableZeitenGueltigkeit : public AbstractTableInfo
{
public:
#define KOVRA_FIELDS(X) X(gueltig) X(sort_order) X(description)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("zeiten_gueltigkeit");
    explicit TableZeitenGueltigkeit(bool apply_maxlength = false);
};

class TableQuistorStationen : public AbstractTableInfo
{
public:
#define KOVRA_FIELDS(X) X(id) X(name)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("quistor_stationen");
    explicit TableQuistorStationen(bool apply_maxlength = false);
};
