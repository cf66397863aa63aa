// Draws the icon images of the icon buttons: simple line pictograms on a transparent
// background, one PNG per kind, theme, mode and state, named as the icon renderer
// expects ("LockEntity_Dark_Selected_On.png"), and an "Icons.qrc" that lists them
// under the prefix "/Resources". Usage: icongen OUTPUT_FOLDER
//
// The mode sets the colour (each theme has its own four colours); the state sets the
// picture (a toggle's On and Off images show different pictograms).
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

enum class State { On, Off };

// One pictogram and the set of images it comes in. The three flags only decide which mode and
// state pairs main writes; draw is called once for each image.
struct Kind
{
    // Start of the file name, with its own trailing underscore, because main joins the theme
    // straight onto it.
    const char* stem;
    int size;                                   // pixels, square
    bool selected;                              // has Selected images
    bool selectedOn;                            // Selected images also in the On state
    bool on;                                    // has Normal, Active and Disabled On images
    std::function<void(QPainter&, State)> draw; // on a 24 x 24 canvas
};

// Picks the pen colour, which the pictograms also use for their filled parts.
QColor modeColour(bool light, const QString& mode)
{
    // Selected images sit on the list's selection colour (#575757 in the light theme,
    // #cccccc in the dark one), so they take the opposite brightness.
    if (mode == "Normal")
        return light ? QColor("#303030") : QColor("#e6e6e6");
    if (mode == "Active")
        return light ? QColor("#1565c0") : QColor("#64b5f6");
    if (mode == "Disabled")
        return light ? QColor("#bdbdbd") : QColor("#5c5c5c");
    // Reached by every mode not matched above, so "Selected" lands here, and a misspelt mode would
    // get these colours too.
    return light ? QColor("#ffffff") : QColor("#101010");
}

void plus(QPainter& p, double x, double y, double r)
{
    p.drawLine(QPointF(x - r, y), QPointF(x + r, y));
    p.drawLine(QPointF(x, y - r), QPointF(x, y + r));
}

// The top left corner is (x, y). Both circles take their radius from the width and their height in
// the box from h: a box at (4, 5) of 10 x 16 gets a circle of radius 2.8 centred at (9, 14.92) and
// one of radius 1 at (9, 8.52).
void speakerBox(QPainter& p, double x, double y, double w, double h)
{
    p.drawRoundedRect(QRectF(x, y, w, h), 1.5, 1.5);
    p.drawEllipse(QPointF(x + w / 2, y + h * 0.62), w * 0.28, w * 0.28);
    p.drawEllipse(QPointF(x + w / 2, y + h * 0.22), w * 0.1, w * 0.1);
}

// Draws an arrow that points left and bends back below itself; mirror gives the same arrow
// pointing right.
void arrowTurn(QPainter& p, bool mirror)
{
    p.save();
    if (mirror) {
        // Together these map x to 24 - x, so the tip at 6 moves to 18. In the opposite order x
        // would become -(x + 24), which is off the canvas.
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(6, 9);
    path.lineTo(15, 9);
    path.cubicTo(22, 9, 22, 19, 15, 19);
    path.lineTo(9, 19);
    p.drawPath(path);
    p.drawLine(QPointF(6, 9), QPointF(10, 5));
    p.drawLine(QPointF(6, 9), QPointF(10, 13));
    p.restore();
}

// Draws one link centred on (x, y). Moving the origin before rotating makes the link turn about
// its own centre, and the corner radius of 3, half the height, rounds the ends fully.
void chainLink(QPainter& p, double x, double y, double angle)
{
    p.save();
    p.translate(x, y);
    p.rotate(angle);
    p.drawRoundedRect(QRectF(-5.5, -3, 11, 6), 3, 3);
    p.restore();
}

// The outline stops at x = 12, leaving the right half of the canvas for the marks that show the
// state.
void speakerCone(QPainter& p)
{
    QPainterPath path;
    path.moveTo(3, 9);
    path.lineTo(7, 9);
    path.lineTo(12, 4.5);
    path.lineTo(12, 19.5);
    path.lineTo(7, 15);
    path.lineTo(3, 15);
    path.closeSubpath();
    p.drawPath(path);
}

// The table of pictograms; its order is also the order of the files in Icons.qrc. The initialisers
// are positional: stem, size, selected, selectedOn, on, draw. Each draw function finds the pen set
// to the mode's colour and no brush, so shapes come out as outlines unless it sets a brush itself.
std::vector<Kind> kinds()
{
    std::vector<Kind> k;
    k.push_back({"AddSurface_", 32, false, false, false, [](QPainter& p, State) {
                     p.drawRect(QRectF(3, 6, 13, 13));
                     plus(p, 18.5, 6.5, 4);
                 }});
    k.push_back({"DuplicateSurface_", 32, false, false, false, [](QPainter& p, State) {
                     p.drawRect(QRectF(3, 9, 11, 11));
                     p.drawRect(QRectF(9, 4, 11, 11));
                 }});
    k.push_back({"AddSpeaker_", 32, false, false, false, [](QPainter& p, State) {
                     speakerBox(p, 4, 5, 10, 16);
                     plus(p, 18.5, 6.5, 4);
                 }});
    k.push_back({"DuplicateSpeaker_", 32, false, false, false, [](QPainter& p, State) {
                     speakerBox(p, 3, 7, 9, 14);
                     speakerBox(p, 12, 3, 9, 14);
                 }});
    k.push_back({"Undo_", 32, false, false, false, [](QPainter& p, State) { arrowTurn(p, false); }});
    k.push_back({"Redo_", 32, false, false, false, [](QPainter& p, State) { arrowTurn(p, true); }});
    k.push_back({"RemoveEntity_", 32, false, false, false, [](QPainter& p, State) {
                     p.drawLine(QPointF(4, 6), QPointF(20, 6));
                     p.drawLine(QPointF(9.5, 3.5), QPointF(14.5, 3.5));
                     p.drawRect(QRectF(6, 6, 12, 15));
                     p.drawLine(QPointF(10, 10), QPointF(10, 17));
                     p.drawLine(QPointF(14, 10), QPointF(14, 17));
                 }});
    k.push_back({"LinkViews_", 32, false, false, true, [](QPainter& p, State s) {
                     // The link centres are about 9.9 apart here, less than a link's length of 11,
                     // so the two overlap. In the Off picture they are about 15.6 apart, and the
                     // two dashes run across the gap on the other diagonal.
                     if (s == State::On) {
                         chainLink(p, 8.5, 15.5, -45);
                         chainLink(p, 15.5, 8.5, -45);
                     } else {
                         chainLink(p, 6.5, 17.5, -45);
                         chainLink(p, 17.5, 6.5, -45);
                         p.drawLine(QPointF(9, 9), QPointF(11, 11));
                         p.drawLine(QPointF(13, 13), QPointF(15, 15));
                     }
                 }});
    k.push_back({"ZoomToFit_", 32, false, false, false, [](QPainter& p, State) {
                     p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
                     p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(21, 3), QPointF(21, 8)}));
                     p.drawPolyline(QPolygonF({QPointF(21, 16), QPointF(21, 21), QPointF(16, 21)}));
                     p.drawPolyline(QPolygonF({QPointF(8, 21), QPointF(3, 21), QPointF(3, 16)}));
                     p.drawRect(QRectF(8, 8, 8, 8));
                 }});
    k.push_back({"ColorPicker_", 20, true, false, false, [](QPainter& p, State) {
                     QPainterPath drop;
                     drop.moveTo(12, 3);
                     drop.cubicTo(12, 3, 5, 11, 5, 15);
                     drop.cubicTo(5, 19, 8.2, 21.5, 12, 21.5);
                     drop.cubicTo(15.8, 21.5, 19, 19, 19, 15);
                     drop.cubicTo(19, 11, 12, 3, 12, 3);
                     p.drawPath(drop);
                     p.save();
                     // Only the dot is filled; the restore brings back the empty brush.
                     p.setBrush(p.pen().color());
                     p.drawEllipse(QPointF(12, 15.5), 3, 3);
                     p.restore();
                 }});
    k.push_back({"TransparentEntity_", 20, true, true, true, [](QPainter& p, State s) {
                     p.drawRect(QRectF(4, 4, 16, 16));
                     const QColor c = p.pen().color();
                     if (s == State::On) { // a checkerboard: see-through
                         // Cells of 4 x 4 units fill the 16 x 16 square, and those with an even
                         // row + col are painted: 8 of the 16, starting with the top left one.
                         for (int row = 0; row < 4; ++row)
                             for (int col = 0; col < 4; ++col)
                                 if ((row + col) % 2 == 0)
                                     p.fillRect(QRectF(4 + col * 4, 4 + row * 4, 4, 4), c);
                     } else { // solid
                         p.fillRect(QRectF(4, 4, 16, 16), c);
                     }
                 }});
    k.push_back({"VisibleEntity_", 20, true, true, true, [](QPainter& p, State s) {
                     QPainterPath eye;
                     eye.moveTo(2, 12);
                     // A quadratic curve reaches only halfway to its control point, so the lids
                     // peak at y = 7 and y = 17, not 2 and 22, which leaves room around the pupil
                     // from 9 to 15.
                     eye.quadTo(12, 2, 22, 12);
                     eye.quadTo(12, 22, 2, 12);
                     p.drawPath(eye);
                     p.save();
                     p.setBrush(p.pen().color());
                     p.drawEllipse(QPointF(12, 12), 3, 3);
                     p.restore();
                     if (s == State::Off) // shown struck through: hidden
                         p.drawLine(QPointF(4, 20), QPointF(20, 4));
                 }});
    k.push_back({"MuteSpeaker_", 20, true, true, true, [](QPainter& p, State s) {
                     speakerCone(p);
                     if (s == State::On) { // muted: a cross where the sound would be
                         p.drawLine(QPointF(15, 9), QPointF(21, 15));
                         p.drawLine(QPointF(15, 15), QPointF(21, 9));
                     } else {
                         // drawArc takes sixteenths of a degree, counted anticlockwise from three
                         // o'clock, so each wave runs from 50 degrees below the horizontal to 50
                         // above it.
                         p.drawArc(QRectF(9, 8, 8, 8), -50 * 16, 100 * 16);
                         p.drawArc(QRectF(8, 5, 14, 14), -50 * 16, 100 * 16);
                     }
                 }});
    k.push_back({"LockEntity_", 20, true, true, true, [](QPainter& p, State s) {
                     p.save();
                     p.setBrush(p.pen().color());
                     p.drawRoundedRect(QRectF(5, 11, 14, 10), 1.5, 1.5);
                     p.restore();
                     if (s == State::On) // closed shackle
                         p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
                     else // shackle swung open to the right
                         p.drawArc(QRectF(12, 2, 8, 12), 0, 180 * 16);
                     // The closed arc ends at y = 10 and the body starts at 11, so two short legs
                     // join them. The open arc ends at y = 8; its one leg reaches 9 and stays
                     // clear of the body.
                     if (s == State::On) {
                         p.drawLine(QPointF(8, 10), QPointF(8, 11));
                         p.drawLine(QPointF(16, 10), QPointF(16, 11));
                     } else {
                         p.drawLine(QPointF(20, 8), QPointF(20, 9));
                     }
                 }});
    k.push_back({"Hamburger_", 32, false, false, false, [](QPainter& p, State) {
                     p.drawLine(QPointF(4, 6), QPointF(20, 6));
                     p.drawLine(QPointF(4, 12), QPointF(20, 12));
                     p.drawLine(QPointF(4, 18), QPointF(20, 18));
                 }});
    return k;
}

// Draws one image and saves it, replacing a file of that name; false when it cannot be saved.
bool writeImage(const QString& path, const Kind& kind, bool light, const QString& mode, State state)
{
    QImage image(kind.size, kind.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the background must be cleared before drawing.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 24 unit canvas onto the image: a factor of 1.33 for 32 pixels and 0.83 for 20.
        p.scale(kind.size / 24.0, kind.size / 24.0);
        QPen pen(modeColour(light, mode));
        // The width is scaled as well: 1.6 becomes about 2.1 pixels at size 32, and 2.0 about 1.7
        // at size 20, so lines stay readable in the small icons.
        pen.setWidthF(kind.size >= 32 ? 1.6 : 2.0);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        kind.draw(p, state);
    }
    return image.save(path, "PNG");
}

} // namespace

// Returns 2 for wrong usage, 1 when a folder or file cannot be written, and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: icongen OUTPUT_FOLDER\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // Also creates missing parent folders, and succeeds when the folder already exists, so the
    // tool can be run again on the same output.
    if (!QDir().mkpath(root + "/Icons")) {
        std::fprintf(stderr, "icongen: cannot create %s/Icons\n", argv[1]);
        return 1;
    }
    // Paths relative to the output folder, where Icons.qrc is placed, since a qrc file names its
    // files relative to itself.
    QStringList files;
    for (const Kind& kind : kinds()) {
        for (bool light : {true, false}) {
            struct Image
            {
                QString mode;
                State state;
            };
            // Every kind has these three. With all flags set there are eight images per theme, so
            // LockEntity_ yields 16 files and Undo_ 6.
            std::vector<Image> images = {{"Normal", State::Off}, {"Active", State::Off}, {"Disabled", State::Off}};
            if (kind.selected)
                images.push_back({"Selected", State::Off});
            if (kind.on)
                for (const char* mode : {"Normal", "Active", "Disabled"})
                    images.push_back({mode, State::On});
            if (kind.selectedOn)
                images.push_back({"Selected", State::On});
            for (const Image& image : images) {
                // For example "Icons/" + "Undo_" + "Light_" + "Normal" + "_" + "Off.png".
                const QString name = QString("Icons/%1%2%3_%4")
                                         .arg(kind.stem, light ? "Light_" : "Dark_", image.mode,
                                              image.state == State::On ? "On.png" : "Off.png");
                // The first failure stops the run; images already written stay, and Icons.qrc has
                // not been touched yet.
                if (!writeImage(root + "/" + name, kind, light, image.mode, image.state)) {
                    std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(name));
                    return 1;
                }
                files << name;
            }
        }
    }
    QFile qrc(root + "/Icons.qrc");
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "icongen: cannot write Icons.qrc\n");
        return 1;
    }
    // Declared after the file, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/Resources\">\n";
    for (const QString& f : files)
        out << "        <file>" << f << "</file>\n";
    out << "    </qresource>\n</RCC>\n";
    std::printf("icongen: %d icons\n", int(files.size()));
    return 0;
}
