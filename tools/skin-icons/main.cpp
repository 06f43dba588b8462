// Writes the PNG icons of the default skin into the given skin folder (the SVG menu icons and the style
// sheets are written by hand). Every picture is drawn here from simple shapes.
#include <functional>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include "CGlyphPainter.h"

namespace {

// The shared palette used by every icon group below.
const QColor kLight(230, 233, 238);
const QColor kGrey(125, 132, 143);
const QColor kDim(88, 94, 104);
const QColor kBlue(47, 155, 255);
const QColor kOrange(255, 122, 47);
const QColor kRed(239, 79, 79);
const QColor kGreen(60, 196, 124);
const QColor kPanel(43, 47, 54);
const QColor kDark(30, 33, 38);

using Draw = std::function<void(CGlyphPainter&)>;

// Counts failed saves so that main can return 1 after writing every file it can.
int g_nFailures = 0;

// A new CGlyphPainter is created for each file, so each draw callback starts with a transparent
// image and the default grid.
void Write(const QString& strRoot, const QString& strFile, int nWidth, int nHeight, const Draw& draw)
{
    const QString strPath = strRoot + QLatin1Char('/') + strFile;
    // Creates missing subfolders such as "QPlayerWnd/toolbar" before saving; a failed save is
    // reported and counted, but the remaining files are still written.
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    CGlyphPainter glyph(nWidth, nHeight);
    draw(glyph);
    if (!glyph.Save(strPath)) {
        QTextStream(stderr) << "cannot write " << strPath << "\n";
        ++g_nFailures;
    }
}

void Square(const QString& strRoot, const QString& strFile, int nSize, const Draw& draw)
{
    Write(strRoot, strFile, nSize, nSize, draw);
}

// Cells given as fractions of the layout area.
QRectF Cell(qreal x0, qreal y0, qreal x1, qreal y1)
{
    // The area is the same frame rectangle that Picture draws, so layouts fit inside it; for
    // example Cell(0.5, 0, 1, 0.5) gives x 8, y 2.5, width 6.5 and height 5.5.
    const QRectF area(1.5, 2.5, 13, 11);
    return QRectF(area.left() + area.width() * x0, area.top() + area.height() * y0, area.width() * (x1 - x0),
                  area.height() * (y1 - y0));
}

void ModuleIcons(const QString& strRoot)
{
    Square(strRoot, "PyrandelUI/Pyrandel.png", 32, [](CGlyphPainter& g) {
        g.RoundedBackground(QColor(58, 168, 255), QColor(24, 104, 196), 3.5);
        g.Thermometer(kLight, kOrange, 0.65);
    });
    Square(strRoot, "PyrandelUI/Pyrandel_01.png", 20, [](CGlyphPainter& g) { g.Thermometer(kLight, kOrange, 0.65); });
    Square(strRoot, "PyrandelUI/BTN_TOOLBAR_PYRANDEL_MENU.png", 24, [](CGlyphPainter& g) {
        g.Thermometer(kLight, kRed, 0.8);
        g.HeatWaves(kOrange);
    });

    // "No alarm picture": an empty picture frame with a cold thermometer on the strip's dark panel.
    const Draw placeholder = [](CGlyphPainter& g) {
        g.Painter().resetTransform(); // pixels, not the glyph grid
        g.Painter().fillRect(QRect(0, 0, 350, 200), kPanel);
        g.Painter().setPen(QPen(kDim, 2, Qt::DashLine));
        g.Painter().drawRect(QRectF(12, 12, 326, 176));
        // A 96-pixel grid at (127, 52) is centred in the 350 x 200 image, since 127 + 48 = 175 and
        // 52 + 48 = 100.
        g.SetGrid(127, 52, 96);
        g.Picture(kDim);
        // A smaller 48-pixel grid places the thermometer over the lower-right part of the picture
        // frame, which spans pixels 127 to 223 horizontally.
        g.SetGrid(198, 92, 48);
        g.Thermometer(kGrey, kBlue, 0.2);
    };
    // Both file names receive the same placeholder drawing.
    Write(strRoot, "PyrandelUI/exception_pic_default.png", 350, 200, placeholder);
    Write(strRoot, "PyrandelUI/pic_no_exception.PNG", 350, 200, placeholder);
}

void CommonIcons(const QString& strRoot)
{
    Square(strRoot, "Common/tree_device_online.png", 16, [](CGlyphPainter& g) { g.Device(kLight, kGreen); });
    Square(strRoot, "Common/tree_device_offline.png", 16, [](CGlyphPainter& g) { g.Device(kGrey, kDim); });
    Square(strRoot, "Common/tree_channel_online.png", 16, [](CGlyphPainter& g) { g.Camera(kBlue); });
    Square(strRoot, "Common/tree_channel_offline.png", 16, [](CGlyphPainter& g) { g.Camera(kGrey); });
    Square(strRoot, "Common/tree_channel_previewing.png", 16, [](CGlyphPainter& g) {
        g.Camera(kBlue);
        g.Badge(kGreen);
        // The play mark is drawn in the dark colour over the green badge, which is centred at
        // (12.5, 12.5).
        g.PlayTriangle(kDark, 12.7, 12.5, 2.6);
    });
    Square(strRoot, "Common/dialog_close.png", 16, [](CGlyphPainter& g) { g.Cross(kLight); });
    Square(strRoot, "Common/dialog_close_hover.png", 16, [](CGlyphPainter& g) { g.Cross(QColor(255, 255, 255), 2.2); });
    Square(strRoot, "Common/notify_text.png", 24, [](CGlyphPainter& g) { g.InfoCircle(kBlue, kLight); });
    Square(strRoot, "Common/notify_picture.png", 24, [](CGlyphPainter& g) { g.Picture(kGreen); });
    Square(strRoot, "Common/notify_record.png", 24, [](CGlyphPainter& g) {
        g.Camera(kLight);
        g.Badge(kRed);
    });
    Square(strRoot, "Common/msgbox_info.png", 32, [](CGlyphPainter& g) { g.InfoCircle(kBlue, kLight); });
    Square(strRoot, "Common/search.png", 16, [](CGlyphPainter& g) { g.Magnifier(kLight, 6.5, 6.5, 4.3); });
    // On 10-pixel images one grid unit is 0.625 pixels; angle 0 points right for a closed branch
    // and 90 points down.
    Square(strRoot, "Common/branch_closed.png", 10, [](CGlyphPainter& g) { g.Triangle(kGrey, 0); });
    Square(strRoot, "Common/branch_open.png", 10, [](CGlyphPainter& g) { g.Triangle(kGrey, 90); });
    Square(strRoot, "Common/arrow_down.png", 10, [](CGlyphPainter& g) { g.Triangle(kLight, 90); });
    Square(strRoot, "Common/check.png", 16, [](CGlyphPainter& g) { g.Check(kBlue); });
}

void ToolbarIcons(const QString& strRoot)
{
    // Each entry pairs a file base name with its drawing callback; the loop below inserts the name
    // into the toolbar path.
    struct Entry
    {
        const char* pFile;
        Draw draw;
    };
    const Entry entries[] = {
        {"close", [](CGlyphPainter& g) { g.Cross(kLight); }},
        {"picsearch",
         [](CGlyphPainter& g) {
             g.Picture(kLight);
             g.Magnifier(kBlue, 10.5, 10.5, 2.6);
         }},
        {"record", [](CGlyphPainter& g) { g.Dot(kLight, 4.5); }},
        {"record_on", [](CGlyphPainter& g) { g.Dot(kRed, 5); }},
        {"uploadworkdesk", [](CGlyphPainter& g) { g.Upload(kLight); }},
        {"pic", [](CGlyphPainter& g) { g.Snapshot(kLight); }},
        {"talk", [](CGlyphPainter& g) { g.Microphone(kLight); }},
        {"talk_on", [](CGlyphPainter& g) { g.Microphone(kGreen); }},
        {"voice", [](CGlyphPainter& g) { g.Speaker(kLight, false); }},
        {"voice_on", [](CGlyphPainter& g) { g.Speaker(kGreen, true); }},
        {"quickplay", [](CGlyphPainter& g) { g.Replay(kLight); }},
        {"quickplay_on", [](CGlyphPainter& g) { g.Replay(kBlue); }},
        {"lock", [](CGlyphPainter& g) { g.Lock(kLight, false); }},
        {"lock_on", [](CGlyphPainter& g) { g.Lock(kOrange, true); }},
        {"alarmsend", [](CGlyphPainter& g) { g.Share(kOrange); }},
        {"opendoor", [](CGlyphPainter& g) { g.Door(kLight, true); }},
        {"closedoor", [](CGlyphPainter& g) { g.Door(kLight, false); }},
        {"sharevideo", [](CGlyphPainter& g) { g.Share(kLight); }},
        {"viewoperation", [](CGlyphPainter& g) { g.GridCells(kLight, kBlue); }},
    };
    for (const Entry& entry : entries)
        Square(strRoot, QString("QPlayerWnd/toolbar/%1.png").arg(entry.pFile), 16, entry.draw);
}

void PtzIcons(const QString& strRoot)
{
    // The eight directions step clockwise from up in 45-degree turns; each direction gets a light
    // normal image and a blue hover image.
    const struct
    {
        const char* pFile;
        qreal angle;
    } arrows[] = {{"up", 0},     {"rightup", 45},   {"right", 90}, {"rightdown", 135},
                  {"down", 180}, {"leftdown", 225}, {"left", 270}, {"leftup", 315}};
    for (const auto& arrow : arrows) {
        // The angle is copied out so that each callback captures its own value.
        const qreal angle = arrow.angle;
        Square(strRoot, QString("QPlayerWnd/ptz/%1.png").arg(arrow.pFile), 24,
               [angle](CGlyphPainter& g) { g.Arrow(kLight, angle); });
        Square(strRoot, QString("QPlayerWnd/ptz/%1_hover.png").arg(arrow.pFile), 24,
               [angle](CGlyphPainter& g) { g.Arrow(kBlue, angle); });
    }
}

void SplitTraceIcons(const QString& strRoot)
{
    // The ninths split the layout height at about 0.292 and 0.583, so the upper bands of the two
    // "ex" layouts share the same row lines.
    const qreal h1 = 2.625 / 9.0;
    const qreal h2 = 5.25 / 9.0;
    const struct
    {
        const char* pFile;
        QList<QRectF> cells;
        QRectF main;
    } layouts[] = {
        {"original", {}, Cell(0, 0, 1, 1)},
        {"1p3", {Cell(0.5, 0, 1, 0.5), Cell(0, 0.5, 0.5, 1), Cell(0.5, 0.5, 1, 1)}, Cell(0, 0, 0.5, 0.5)},
        {"1p5",
         {Cell(2 / 3.0, 0, 1, 1 / 3.0), Cell(2 / 3.0, 1 / 3.0, 1, 2 / 3.0), Cell(0, 2 / 3.0, 1 / 3.0, 1),
          Cell(1 / 3.0, 2 / 3.0, 2 / 3.0, 1), Cell(2 / 3.0, 2 / 3.0, 1, 1)},
         Cell(0, 0, 2 / 3.0, 2 / 3.0)},
        {"1p3ex",
         {Cell(0, 0, 9.33 / 16, h2), Cell(9.33 / 16, 0, 1, h1), Cell(9.33 / 16, h1, 1, h2)},
         Cell(0, h2, 1, 1)},
        {"1p6ex",
         {Cell(0, 0, 1 / 3.0, h1), Cell(1 / 3.0, 0, 2 / 3.0, h1), Cell(2 / 3.0, 0, 1, h1), Cell(0, h1, 1 / 3.0, h2),
          Cell(1 / 3.0, h1, 2 / 3.0, h2), Cell(2 / 3.0, h1, 1, h2)},
         Cell(0, h2, 1, 1)},
    };
    for (const auto& layout : layouts) {
        // The cells and the main rectangle are copied into locals so the callback can capture them
        // by value.
        const QList<QRectF> cells = layout.cells;
        const QRectF main = layout.main;
        Square(strRoot, QString("QPlayerWnd/split/%1.png").arg(layout.pFile), 32,
               [cells, main](CGlyphPainter& g) { g.SplitLayout(kLight, QColor(47, 155, 255, 150), cells, main); });
    }
}

void PlayerIcons(const QString& strRoot)
{
    Square(strRoot, "QPlayerWnd/video_default.png", 96, [](CGlyphPainter& g) {
        // On the 96-pixel image the camera grid is 4 pixels per unit, and the thermometer grid at
        // (54, 40) is 2.5 pixels per unit, over the camera's right side.
        g.SetGrid(8, 16, 64);
        g.Camera(QColor(70, 76, 86));
        g.SetGrid(54, 40, 40);
        g.Thermometer(QColor(90, 97, 108), QColor(120, 86, 70), 0.5);
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: skin-icons <skin folder>\n";
        return 2;
    }
    // Relative folder arguments are resolved against the working directory before any file is
    // written.
    const QString strRoot = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    ModuleIcons(strRoot);
    CommonIcons(strRoot);
    ToolbarIcons(strRoot);
    PtzIcons(strRoot);
    SplitTraceIcons(strRoot);
    PlayerIcons(strRoot);
    // The exit code is 2 for bad usage, 1 if any image failed to save, and 0 otherwise.
    return g_nFailures == 0 ? 0 : 1;
}
