// Draws the form's built-in images and the resource collection file that lists them. Runs at
// build time: imagegen <output folder>.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

const QColor grey(0x9e, 0x9e, 0x9e);
const QColor yellow(0xe6, 0xb8, 0x00);
const QColor green(0x2e, 0x9d, 0x3a);
const QColor red(0xd3, 0x2f, 0x2f);
const QColor darkRed(0x8e, 0x1b, 0x1b);
const QColor blue(0x1e, 0x73, 0xbe);
const QColor navy(0x0d, 0x3b, 0x78);

// Round caps reach half the pen width beyond the end points, which the coordinates below allow
// for: the 7 wide stroke ending at 25 in drawError reaches 28.5 of 32.
QPen roundPen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawValid(QPainter &p)
{
    // The gradient's centre lies up and left of the disc's centre at (16, 16), which makes the
    // face look lit from there. Beyond its radius of 20 the last colour continues.
    QRadialGradient face(QPointF(12, 10), 20);
    face.setColorAt(0, QColor(0x7c, 0xd9, 0x6b));
    face.setColorAt(1, QColor(0x1f, 0x8a, 0x2c));
    p.setPen(roundPen(QColor(0x15, 0x66, 0x1f), 1.5));
    p.setBrush(face);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(roundPen(Qt::white, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(8.5, 16.5), QPointF(13.5, 22), QPointF(23.5, 10.5)}));
}

void drawError(QPainter &p)
{
    // The wide dark cross comes first and the narrower red one on top, leaving a rim of (7 - 4.5)
    // / 2 = 1.25 pixels. Both bars of one colour are drawn together, otherwise a dark edge would
    // cut through the red crossing.
    for (const auto &[colour, width] : {std::pair{darkRed, 7.0}, std::pair{red, 4.5}}) {
        p.setPen(roundPen(colour, width));
        p.drawLine(QPointF(7, 7), QPointF(25, 25));
        p.drawLine(QPointF(25, 7), QPointF(7, 25));
    }
}

// A radio mast whose ring and arcs show the signal strength: `mast` colours the mast and the
// ring, `inner` and `outer` the arcs on each side.
void drawSignal(QPainter &p, const QColor &mast, const QColor &inner, const QColor &outer)
{
    const QPointF centre(12, 9);
    p.setPen(roundPen(mast, 1.6));
    p.drawLine(QPointF(12, 12), QPointF(8, 22.5));
    p.drawLine(QPointF(12, 12), QPointF(16, 22.5));
    // The crossbar ends on the legs: at y 18.5 they have spread about 2.5 to each side of x 12.
    p.drawLine(QPointF(9.5, 18.5), QPointF(14.5, 18.5));
    // Stays hollow because the painter arrives without a brush; the blue one is set only for the
    // dot inside.
    p.drawEllipse(centre, 3.2, 3.2);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawEllipse(centre, 1.6, 1.6);
    p.setBrush(Qt::NoBrush);
    const auto arcs = [&](qreal radius, const QColor &colour) {
        const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        p.setPen(roundPen(colour, 1.6));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This arc runs from -45 to 45 degrees on the right, the next from 135 to 225 on the left.
        p.drawArc(box, -45 * 16, 90 * 16);
        p.drawArc(box, 135 * 16, 90 * 16);
    };
    arcs(6.2, inner);
    arcs(9.6, outer);
}

void drawClock(QPainter &p, const QColor &colour, bool crossedOut)
{
    p.setPen(roundPen(colour, 2));
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    p.setPen(roundPen(colour, 1.8));
    p.drawLine(QPointF(12, 12), QPointF(12, 6.5));
    p.drawLine(QPointF(12, 12), QPointF(16, 14));
    if (crossedOut) {
        p.setPen(roundPen(colour, 2.2));
        // Each end lies about 12 from the centre, so the stroke sticks out beyond the ring of
        // radius 9.5.
        p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 3.5));
    }
}

// The size is in pixels, not points, so the screen resolution of the build machine does not change
// it. Where DejaVu Sans is not installed, Qt substitutes another font and the lettering looks
// different.
QFont logoFont(int pixelSize, bool bold, bool italic = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The product logo: a stopwatch with a stylised "V" on a blue-to-white face, below it the
// device brand, the product name and the slogan.
void drawLogo(QPainter &p)
{
    // Half of the image's width of 244. With its 9 wide pen the ring reaches down to 118 + 88 +
    // 4.5 = 210.5, just above the text that starts at 214.
    const QPointF centre(122, 118);
    const qreal radius = 88;

    // Crown and side button are drawn before the face, so that the ring covers their lower ends.
    p.setPen(roundPen(navy, 2));
    p.setBrush(navy);
    p.drawRoundedRect(QRectF(108, 6, 28, 14), 4, 4);
    p.drawRect(QRectF(116, 18, 12, 14));
    p.save();
    // With the origin in the centre of the watch, the rotation carries the button around the rim;
    // restore() then brings back the plain coordinates for the face.
    p.translate(centre);
    p.rotate(40);
    p.drawRoundedRect(QRectF(-9, -radius - 16, 18, 14), 3, 3);
    p.restore();

    QLinearGradient face(0, centre.y() - radius, 0, centre.y() + radius);
    face.setColorAt(0, QColor(0x2f, 0x6f, 0xd6));
    face.setColorAt(0.55, QColor(0xa9, 0xc8, 0xf0));
    face.setColorAt(1, Qt::white);
    p.setPen(QPen(navy, 9));
    p.setBrush(face);
    p.drawEllipse(centre, radius, radius);

    p.setPen(roundPen(navy, 3));
    for (int tick = 0; tick < 12; ++tick) {
        p.save();
        p.translate(centre);
        p.rotate(tick * 30);
        // Ticks start at radius 80. Those at 0, 90, 180 and 270 degrees run inwards to 66, the
        // others to 73.
        p.drawLine(QPointF(0, -radius + 8), QPointF(0, -radius + (tick % 3 == 0 ? 22 : 15)));
        p.restore();
    }

    QPainterPath letter;
    letter.moveTo(80, 72);
    letter.lineTo(104, 72);
    letter.lineTo(124, 138);
    letter.lineTo(146, 72);
    letter.lineTo(166, 72);
    letter.lineTo(133, 170);
    letter.lineTo(113, 170);
    letter.closeSubpath();
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(navy);
    // Painted after the ticks, so the letter and its white outline cover any they meet.
    p.drawPath(letter);

    p.setPen(navy);
    p.setFont(logoFont(15, true));
    // The three text boxes span the full width for centring and end at 286, within the image's
    // height of 288.
    p.drawText(QRectF(0, 214, 244, 20), Qt::AlignCenter, QStringLiteral("QUISTOR"));
    p.setFont(logoFont(30, true));
    p.drawText(QRectF(0, 232, 244, 34), Qt::AlignCenter, QStringLiteral("Velmor"));
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(logoFont(12, false, true));
    p.drawText(QRectF(0, 266, 244, 20), Qt::AlignCenter, QStringLiteral("Zeitnahme für den Skisport"));
}

// One picture to generate. The path serves both as the file below the output folder and as the
// entry in the resource list. The drawing functions use fixed coordinates, so width and height
// must suit the function: drawSignal expects 24 by 24.
struct Image
{
    const char *path;
    int width;
    int height;
    std::function<void(QPainter &)> draw;
};

} // namespace

int main(int argc, char *argv[])
{
    // Must exist before text is painted. It also removes the options Qt knows from argc and argv,
    // so the count below sees only the program's own arguments.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: imagegen <Zielordner>\n");
        // The exit code is 2 for a wrong call, 1 when a file cannot be written and 0 on success.
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    const Image images[] = {
        {"checkbox_swlt/Valid-icon32.png", 32, 32, drawValid},
        {"checkbox_swlt/Error-Symbol-icon32.png", 32, 32, drawError},
        {"system/signal-strength-off.png", 24, 24, [](QPainter &p) { drawSignal(p, grey, grey, grey); }},
        {"system/signal-strength-low.png", 24, 24, [](QPainter &p) { drawSignal(p, yellow, grey, grey); }},
        {"system/signal-strength-medium.png", 24, 24, [](QPainter &p) { drawSignal(p, green, green, grey); }},
        {"system/signal-strength-full.png", 24, 24, [](QPainter &p) { drawSignal(p, green, green, green); }},
        {"system/clock-off-24.png", 24, 24, [](QPainter &p) { drawClock(p, grey, false); }},
        {"system/clock-green-24.png", 24, 24, [](QPainter &p) { drawClock(p, green, false); }},
        {"system/clock-red-24.png", 24, 24, [](QPainter &p) { drawClock(p, red, true); }},
        {"startseite/velmor.png", 244, 288, drawLogo},
    };

    QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    for (const Image &image : images) {
        const QString path = QString::fromLatin1(image.path);
        QImage picture(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without this the area around the drawing would be
        // garbage.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        image.draw(painter);
        // The painter has to finish before the picture is saved.
        painter.end();
        // mkpath creates the subfolder, such as "system", and also succeeds when it exists. The
        // first picture that cannot be written ends the run, before the resource list is touched.
        if (!out.mkpath(QFileInfo(path).path()) || !picture.save(out.filePath(path), "PNG")) {
            std::fprintf(stderr, "Bild %s konnte nicht geschrieben werden\n", image.path);
            return 1;
        }
        qrc += QStringLiteral("  <file>%1</file>\n").arg(path);
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");

    // Written last, so it names only pictures that were saved. It lies in the output folder
    // because its entries are relative to its own place; with the prefix "/" a picture is reached
    // as ":/system/clock-red-24.png".
    QFile qrcFile(out.filePath(QStringLiteral("kovra_images.qrc")));
    if (!qrcFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || qrcFile.write(qrc.toUtf8()) < 0) {
        std::fprintf(stderr, "Die Ressourcen-Liste konnte nicht geschrieben werden\n");
        return 1;
    }
    return 0;
}
