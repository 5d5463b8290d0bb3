/*
 * Builds ZIP archives whose members are put together from data that is already deflated. For each
 * member the compressed bytes, the checksum and the inflated size are worked out first; then the
 * bytes go into the archive raw, with checksum and size handed over beside them.
 */
#include "support/zipfixtures.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <zlib.h>

#include <algorithm>

namespace ZipFixtures {

namespace {

// Pieces are deflated in runs of about this size.
constexpr qint64 kRun = 1 << 20;

// `bytes` as raw deflate blocks that end on a byte boundary with the compressor's state reset, so
// that such blocks can follow each other; with `last` they end the stream.
QByteArray deflated(const QByteArray &bytes, bool last)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // `deflate` is called just once, so its whole output must fit; the 64 bytes leave room for the
    // flush marker.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size())) + 64), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

struct Member
{
    QByteArray data;
    uLong crc = crc32(0, nullptr, 0);
    qint64 size = 0;

    // `bytes`, deflated once, `times` over.
    void add(const QByteArray &bytes, qint64 times)
    {
        const QByteArray blocks = deflated(bytes, false);
        const uLong crc_of_bytes = crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
        for (qint64 i = 0; i < times; ++i) {
            data += blocks;
            // The checksum of the joined data follows from both checksums and the length of the
            // second part, so nothing has to be inflated.
            crc = crc32_combine(crc, crc_of_bytes, z_off_t(bytes.size()));
        }
        size += bytes.size() * times;
    }
};

Member member_of(const Content &content)
{
    Member member;
    for (const Piece &piece : content) {
        if (piece.bytes.isEmpty() || piece.repeat < 1)
            continue;
        // 1000 bytes repeated 3000 times give 1048 per run: two runs, then a rest of 904. A piece
        // longer than `kRun` divides to 0 and is raised to 1.
        const qint64 per_run = std::clamp<qint64>(kRun / piece.bytes.size(), 1, piece.repeat);
        member.add(piece.bytes.repeated(per_run), piece.repeat / per_run);
        if (piece.repeat % per_run)
            member.add(piece.bytes.repeated(piece.repeat % per_run), 1);
    }
    // Ends the deflate stream, also for a member without content.
    member.data += deflated(QByteArray(), true);
    return member;
}

} // namespace

QByteArray zip(const QList<QPair<QString, Content>> &members)
{
    QByteArray data;
    QBuffer buffer(&data);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    for (const auto &[name, content] : members) {
        const Member member = member_of(content);
        QuaZipNewInfo info(name);
        info.uncompressedSize = ulong(member.size);
        QuaZipFile file(&archive);
        // The last argument selects raw mode: the data is stored as given and not deflated again.
        file.open(QIODevice::WriteOnly, info, nullptr, quint32(member.crc), Z_DEFLATED, Z_BEST_COMPRESSION, true);
        file.write(member.data);
        file.close();
    }
    archive.close();
    return data;
}

} // namespace ZipFixtures
