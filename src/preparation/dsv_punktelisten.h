#pragma once
// Points lists of the federation (DSV: a ZIP of fixed-width text files) and of Pistenbuch (one
// fixed-width text file): reading, storing one list per category, the two downloads and taking
// list rows over as competitors and starters.

#include <QList>
#include <QMetaType>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QVariant>

class KovraConfig;
class WorkerProgress;

// One row of a points list.
struct PointsListEntry
{
    qint64 dsv_id = 0;
    QString name;
    QString vorname;
    int jahrgang = 0;
    QString verein;
    QString verband;
    // A decimal number, or nothing (children's lists carry no points).
    QVariant punkte;
    QString geschlecht;
};

// A list file as read: the entries before the first trailer row (id 1000), and the id and first
// name fields of the last row (the Pistenbuch list names its week in the trailer's first name).
struct Punkteliste
{
    QList<PointsListEntry> eintraege;
    QString letzte_zeile_id;
    QString letzte_zeile_vorname;
};
Q_DECLARE_METATYPE(Punkteliste)

class DSVPunktelistenReader
{
public:
    // Length of the id field: DSV files 5 characters, the Pistenbuch file 6.
    static constexpr int dsv_id_length = 5;
    static constexpr int pistenbuch_id_length = 6;

    // Reads the lines of a list (fixed character ranges, blanks around a field removed, empty
    // lines skipped). Throws KovraApplicationError naming `file_name` and the line when an id,
    // a year of birth or the points are not numbers.
    static Punkteliste read_list(const QString &text, int id_length, const QString &file_name);

    // Stores each path whose file name is one of the federation's list names as the list of its
    // category, replacing the stored list of that category in one transaction on the calling
    // thread's connection; other paths are skipped. Reports the entries stored to `progress` and
    // stops when it is cancelled (KovraCancelled; the list being stored is rolled back). Returns
    // the number of entries stored. Throws KovraApplicationError.
    static int import_lists_to_db(const QStringList &paths, WorkerProgress *progress = nullptr);
};

// The trust set and the time-outs of both downloads.
struct PointsListDownloadSettings
{
    // Trusted besides the system's authorities.
    QList<QSslCertificate> ca_certificates;
    // A download ends when no data arrives for this long, and when it takes longer in all.
    int idle_timeout_ms = 30000;
    int total_timeout_ms = 120000;
    // The largest answer taken: a list's size, which no archive of lists reaches either.
    qint64 max_body_bytes = qint64(50) * 1024 * 1024;

    // The certificate chain among the program's resources.
    static PointsListDownloadSettings installed();
};

class DsvPunktelistenDownload
{
public:
    // The address is `dsv_host` of the section `Punktelisten` plus "/punktelisten/zip".
    DsvPunktelistenDownload(const KovraConfig &config, const QString &data_path,
                            PointsListDownloadSettings settings = PointsListDownloadSettings::installed());

    // Downloads the ZIP and writes its list files (members named like "DSVA2503.txt", also in a
    // folder of the archive; of two lists of one kind the newer week) into the data folder under
    // their file names, replacing files of the same name; returns their paths. An archive without
    // a list is refused. The files are put in place only once every one was read whole; a member
    // that inflates past max_list_megabytes is refused, and so is an answer past the settings'
    // `max_body_bytes` or one that is no ZIP archive. Runs in a worker thread; a cancelled `progress` ends the
    // download (KovraCancelled). Throws KovraApplicationError with a German text.
    QStringList download_and_extract(const WorkerProgress *progress = nullptr) const;

    // A national list takes a few MB.
    static constexpr int max_list_megabytes = 50;

    const QString url;
    // The data folder with "/" appended.
    const QString data_path;

private:
    PointsListDownloadSettings m_settings;
};

class PistenbuchPunktelistenDownload
{
public:
    static inline const QString filename = QStringLiteral("lsv_SkiAlpin.txt");

    // The address is `pistenbuch_host` of the section `Punktelisten` plus
    // "/LSV-DATEIEN/lsv_SkiAlpin.txt".
    explicit PistenbuchPunktelistenDownload(
        const KovraConfig &config, PointsListDownloadSettings settings = PointsListDownloadSettings::installed());

    // Downloads and reads the list (Windows-1252); refuses a body that does not begin with a
    // digit 1 to 9 or whose last row is not the trailer. Runs in a worker thread; a cancelled
    // `progress` ends the download (KovraCancelled). Throws KovraApplicationError with a German text.
    Punkteliste download(const WorkerProgress *progress = nullptr) const;

    // Stores the list as the Pistenbuch list (an entry without association gets "N/A"), replacing
    // the stored one in one transaction, as import_lists_to_db does; returns the number of
    // entries stored.
    static int import_df(const Punkteliste &liste, WorkerProgress *progress = nullptr);

    const QString url;

private:
    PointsListDownloadSettings m_settings;
};

class WkvTransfer
{
public:
    // Takes list rows over as competitors of the event (an existing competitor with the same
    // name, first name, year and club gets the row's sex, association and code) and, with a race
    // (`wettkampf_id` above 0), as its starters with the row's points. All rows or none. Returns
    // the number of rows taken over; throws KovraApplicationError ("Ungültiges Geschlecht: 'x'"
    // for a sex other than M, F, m, w, or the database's text).
    static int wettkaempfer_uebernehmen(const QList<PointsListEntry> &rows, qint64 veranstaltungs_id,
                                        qint64 wettkampf_id = 0);
};
