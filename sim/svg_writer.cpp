/*
 * Turns a Picture into one SVG document and writes it to disk. RenderSvg fits a single View to the
 * map's shapes and players and uses it for every panel, so the same spot lies at the same place in
 * each. It then lays the panels out in a grid and draws shapes, lasers and players in that order,
 * because later SVG elements cover earlier ones. The drawing helpers keep no state and append to
 * one shared stream. Names and titles must pass through Escape on their way into it.
 */
#include "svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "client_widths.h"

namespace sim {

namespace {

// Layout sizes in pixels. A panel is its title, map and footer stacked: 26 + 380 + 26 = 432 high.
constexpr double kPanelWidth = 520.0;
constexpr double kMapHeight = 380.0;
constexpr double kPanelTitle = 26.0;
constexpr double kPanelFooter = 26.0;
constexpr double kGap = 16.0;
constexpr double kHeader = 92.0;
constexpr int kColumns = 2;
constexpr double kMargin = 48.0;  // world units around the map's contents
// A beam one unit wide on a client is drawn this many pixels wide.
constexpr double kPixelsPerBeamUnit = 2.0;

const char* TeamColour(int team) {
    switch (team) {
    case 1: return "#d9534f";
    case 2: return "#337ab7";
    case 3: return "#e0b020";
    case 4: return "#4cae4c";
    default: return "#8a8a8a";
    }
}

// Player names and titles may hold markup characters that would break the XML. Working character
// by character means the '&' of an entity just written is not escaped again. Single quotes stay as
// they are, so an attribute holding the result must use double quotes.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// One decimal keeps the file small and is a tenth of a pixel for positions; opacities are rounded
// to tenths as well.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", v);
    return text;
}

std::string Rgb(int r, int g, int b) {
    char text[32];
    std::snprintf(text, sizeof(text), "rgb(%d,%d,%d)", std::clamp(r, 0, 255), std::clamp(g, 0, 255),
                  std::clamp(b, 0, 255));
    return text;
}

// World bounds of what the picture shows, with a margin and the panel's
// aspect ratio.
struct View {
    double minX = -512, minY = -512, maxX = 512, maxY = 512;
    double scale = 1.0, left = 0.0, top = 0.0;

    // Sets the bounds, then one scale for both axes so that nothing is stretched, and centres the
    // result. Contents from 0,0 to 1000,500 become 1096 by 596 with the margin; the width limits
    // the scale to about 0.474, left is 0 and top about 48.6.
    void Fit(const Picture& pic) {
        bool any = false;
        auto take = [&](double x, double y) {
            // The first point replaces the default bounds instead of widening them, or a small map
            // far from the origin would shrink to a speck.
            if (!any) {
                minX = maxX = x;
                minY = maxY = y;
                any = true;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        };
        // Two opposite corners are enough for an upright box. Lasers do not widen the view; the
        // panel's clip path cuts off what leaves it.
        for (const Shape& s : pic.shapes) {
            take(s.mins.x, s.mins.y);
            take(s.maxs.x, s.maxs.y);
        }
        for (const PicturePlayer& p : pic.players)
            take(p.eye.x, p.eye.y);
        if (!any) {
            minX = minY = -512;
            maxX = maxY = 512;
        }
        // The margin also keeps the divisions below from a zero size: a lone player gives a view
        // of 96 by 96 units.
        minX -= kMargin;
        minY -= kMargin;
        maxX += kMargin;
        maxY += kMargin;
        scale = std::min(kPanelWidth / (maxX - minX), kMapHeight / (maxY - minY));
        left = (kPanelWidth - (maxX - minX) * scale) / 2.0;
        top = (kMapHeight - (maxY - minY) * scale) / 2.0;
    }
    double X(double x) const { return left + (x - minX) * scale; }
    // SVG's y grows downwards, so the axis is flipped and maxY lands at the top.
    double Y(double y) const { return top + (maxY - y) * scale; }
};

void Shapes(std::ostringstream& out, const Picture& pic, const View& v) {
    // Floors under everything, windows over the walls they sit in.
    const ShapeKind order[] = {ShapeKind::kFloor, ShapeKind::kBrush, ShapeKind::kWall, ShapeKind::kWindow};
    // Goes through the list once per kind, so the stacking depends on the kind first and on list
    // order only within a kind.
    for (ShapeKind kind : order)
        for (const Shape& s : pic.shapes) {
            if (s.kind != kind)
                continue;
            // With y flipped, the upper left corner is the smallest x and the largest y.
            const double x = v.X(s.mins.x), y = v.Y(s.maxs.y);
            // At least one pixel, so a thin wall on a large map does not vanish.
            const double w = std::max(1.0, (s.maxs.x - s.mins.x) * v.scale);
            const double h = std::max(1.0, (s.maxs.y - s.mins.y) * v.scale);
            out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\"" << Num(w) << "\" height=\""
                << Num(h) << "\" ";
            switch (kind) {
            case ShapeKind::kFloor:
                out << "fill=\"#ece6d8\" stroke=\"#d6cfbf\"";
                break;
            case ShapeKind::kWall:
                out << "fill=\"#5f5f5f\"";
                break;
            case ShapeKind::kWindow:
            case ShapeKind::kBrush: {
                // Drawn as see-through as the game would draw it.
                double opacity = s.rendermode == 0 ? 1.0 : 0.15 + 0.75 * std::clamp(s.renderamt / 255.0, 0.0, 1.0);
                // Mode 0 ignores renderamt and is solid. In other modes 255 gives 0.9, 128 about
                // 0.5 and 0 gives 0.15, so even an invisible brush leaves a faint mark.
                out << "fill=\"" << (kind == ShapeKind::kWindow ? "#7cc7f0" : "#a99f8c") << "\" fill-opacity=\""
                    << Num(opacity) << "\" stroke=\"#3d8fbf\" stroke-width=\"0.8\"";
                break;
            }
            }
            out << "/>\n";
        }
}

// Trail points go down first, then beams, then the current dots, so a dot is not hidden by the
// beam that ends in it.
void Lasers(std::ostringstream& out, const PicturePanel& panel, const View& v) {
    for (const TrailPoint& t : panel.trail)
        out << "<circle cx=\"" << Num(v.X(t.point.x)) << "\" cy=\"" << Num(v.Y(t.point.y))
            << "\" r=\"1.3\" fill=\"" << Rgb(t.red, t.green, t.blue) << "\" fill-opacity=\"0.25\"/>\n";
    for (const Laser& l : panel.lasers) {
        if (l.kind != LaserKind::kBeam)
            continue;
        // As wide as a client draws it, magnified (the map is shrunk far
        // more); a beam too thin to make out is dashed.
        const double drawn = l.DrawnWidth();
        // Judged on the real width, before the clamp hides the difference.
        const bool thin = drawn < kThinBeamUnits;
        // A beam 2 units wide becomes 4 pixels. The clamp makes all beams under 0.3 units look
        // equally thin and all above 6 units equally thick.
        const double width = std::clamp(drawn * kPixelsPerBeamUnit, 0.6, 12.0);
        out << "<line x1=\"" << Num(v.X(l.start.x)) << "\" y1=\"" << Num(v.Y(l.start.y)) << "\" x2=\""
            << Num(v.X(l.end.x)) << "\" y2=\"" << Num(v.Y(l.end.y)) << "\" stroke=\"" << Rgb(l.red, l.green, l.blue)
            << "\" stroke-width=\"" << Num(width) << "\" stroke-opacity=\"0.85\" stroke-linecap=\"round\""
            << (thin ? " stroke-dasharray=\"3 3\"" : "") << "/>\n";
    }
    for (const Laser& l : panel.lasers) {
        if (l.kind != LaserKind::kDot)
            continue;
        out << "<circle cx=\"" << Num(v.X(l.start.x)) << "\" cy=\"" << Num(v.Y(l.start.y)) << "\" r=\"4.5\" fill=\""
            << Rgb(l.red, l.green, l.blue) << "\" stroke=\"#ffffff\" stroke-width=\"1.2\"/>\n";
        if (l.reaimed)
            out << "<circle cx=\"" << Num(v.X(l.start.x)) << "\" cy=\"" << Num(v.Y(l.start.y))
                << "\" r=\"8\" fill=\"none\" stroke=\"#222\" stroke-width=\"1\" stroke-dasharray=\"2 2\"/>\n";
    }
}

void Players(std::ostringstream& out, const Picture& pic, const View& v, int viewer) {
    const double kRad = 3.14159265358979323846 / 180.0;
    for (const PicturePlayer& p : pic.players) {
        const double x = v.X(p.eye.x), y = v.Y(p.eye.y);
        // The facing line is 18 pixels long at any map scale. The sine is negated to match the
        // flipped y: yaw 90 gives 0,-18, which points up.
        const double dx = std::cos(p.yaw * kRad) * 18.0, dy = -std::sin(p.yaw * kRad) * 18.0;
        out << "<line x1=\"" << Num(x) << "\" y1=\"" << Num(y) << "\" x2=\"" << Num(x + dx) << "\" y2=\""
            << Num(y + dy) << "\" stroke=\"#222\" stroke-width=\"1.5\"/>\n";
        // The server's panel passes 0, which matches no player number, so nobody is ringed there.
        if (p.index == viewer)
            out << "<circle cx=\"" << Num(x) << "\" cy=\"" << Num(y)
                << "\" r=\"11\" fill=\"none\" stroke=\"#111\" stroke-width=\"2\"/>\n";
        // Drawn after the facing line to cover its inner end. A dead player is white inside but
        // keeps the team's colour as the outline.
        out << "<circle cx=\"" << Num(x) << "\" cy=\"" << Num(y) << "\" r=\"7\" fill=\""
            << (p.alive ? TeamColour(p.team) : "#ffffff") << "\" stroke=\"" << TeamColour(p.team)
            << "\" stroke-width=\"2\"/>\n";
        std::string label = std::to_string(p.index) + " " + p.name + (p.bot ? " (bot)" : "") + (p.alive ? "" : " (dead)");
        out << "<text x=\"" << Num(x + 10) << "\" y=\"" << Num(y - 9) << "\" font-size=\"11\">" << Escape(label)
            << "</text>\n";
    }
}

// The server's panel has no viewer counts, so its lasers are counted here; whatever is not a beam
// counts as a dot.
std::string Footer(const PicturePanel& panel) {
    if (panel.viewer == 0) {
        int beams = 0, dots = 0;
        for (const Laser& l : panel.lasers)
            (l.kind == LaserKind::kBeam ? beams : dots)++;
        return std::to_string(beams) + " beams, " + std::to_string(dots) + " dots";
    }
    const ViewerCounts& c = panel.counts;
    return "sent " + std::to_string(c.sent) + ", team rule " + std::to_string(c.team) + ", toggle " +
           std::to_string(c.toggle) + ", own off " + std::to_string(c.ownOff) + ", re-aimed " +
           std::to_string(c.reaimed) + ", thin beams " + std::to_string(c.thin);
}

}  // namespace

std::string RenderSvg(const Picture& pic) {
    View v;
    v.Fit(pic);
    // At least 1 even without panels, so the column count below is never a zero divisor and the
    // header still gets a page.
    const int panels = std::max<int>(1, static_cast<int>(pic.panels.size()));
    const int columns = std::min(kColumns, panels);
    // Rounds up: 3 panels in 2 columns need 2 rows, which makes a page of 1088 by 988 pixels.
    const int rows = (panels + columns - 1) / columns;
    const double panelHeight = kPanelTitle + kMapHeight + kPanelFooter;
    const double width = kGap + columns * (kPanelWidth + kGap);
    const double height = kHeader + rows * (panelHeight + kGap);

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(width) << "\" height=\"" << Num(height)
        << "\" viewBox=\"0 0 " << Num(width) << " " << Num(height)
        << "\" font-family=\"sans-serif\" fill=\"#222\">\n";
    out << "<title>Emberline simulation: " << Escape(pic.title) << "</title>\n";
    out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out << "<text x=\"" << Num(kGap) << "\" y=\"26\" font-size=\"18\" font-weight=\"bold\">"
        << Escape(pic.title.empty() ? std::string("Emberline simulation") : pic.title) << "</text>\n";
    // Formatted apart from Num because the time is shown with two decimals.
    char when[64];
    std::snprintf(when, sizeof(when), "%.2f", pic.time);
    out << "<text x=\"" << Num(kGap) << "\" y=\"48\" font-size=\"12\">game " << Escape(pic.gameDir) << ", map "
        << Escape(pic.map) << ", t = " << when
        << " s, seen from above (x to the right, y up).</text>\n";
    out << "<text x=\"" << Num(kGap) << "\" y=\"62\" font-size=\"12\">Beams and dots in their colours, each beam "
           "as wide as a client draws it (dashed: under half a unit); players coloured by team.</text>\n";
    out << "<text x=\"" << Num(kGap) << "\" y=\"76\" font-size=\"12\">Faint points: where the dots were over the "
           "last 1.5 s; dashed ring: an own dot re-aimed from the eye.</text>\n";

    for (int i = 0; i < static_cast<int>(pic.panels.size()); ++i) {
        const PicturePanel& panel = pic.panels[i];
        // Fills row by row: panel 2 starts the second row at x 16, y 540. The group's translate
        // makes this the origin, so everything inside uses panel coordinates.
        const double x0 = kGap + (i % columns) * (kPanelWidth + kGap);
        const double y0 = kHeader + (i / columns) * (panelHeight + kGap);
        out << "<g transform=\"translate(" << Num(x0) << "," << Num(y0) << ")\">\n";
        out << "<text x=\"0\" y=\"17\" font-size=\"14\" font-weight=\"bold\">" << Escape(panel.title) << "</text>\n";
        out << "<g transform=\"translate(0," << Num(kPanelTitle) << ")\">\n";
        // Ids must be unique within the document, hence the panel's number in the name.
        out << "<clipPath id=\"map" << i << "\"><rect width=\"" << Num(kPanelWidth) << "\" height=\""
            << Num(kMapHeight) << "\"/></clipPath>\n";
        out << "<rect width=\"" << Num(kPanelWidth) << "\" height=\"" << Num(kMapHeight)
            << "\" fill=\"#f7f7f4\" stroke=\"#bbbbbb\"/>\n";
        out << "<g clip-path=\"url(#map" << i << ")\">\n";
        Shapes(out, pic, v);
        Lasers(out, panel, v);
        Players(out, pic, v, panel.viewer);
        // Closes the clipped group and the map group. The panel's own group stays open, so the
        // footer is placed from the panel's top and is not clipped.
        out << "</g>\n</g>\n";
        out << "<text x=\"0\" y=\"" << Num(kPanelTitle + kMapHeight + 18) << "\" font-size=\"12\">"
            << Escape(Footer(panel)) << "</text>\n";
        out << "</g>\n";
    }
    out << "</svg>\n";
    return out.str();
}

// Returns an empty string on success and the message otherwise. An existing file is replaced, and
// binary mode keeps the line ends the same on every platform.
std::string WriteSvg(const Picture& picture, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return "cannot write '" + path + "'";
    out << RenderSvg(picture);
    // Closed by hand before the second test: buffered text may fail to reach the disk only at this
    // point, and the destructor would not report it.
    out.close();
    if (!out)
        return "cannot write '" + path + "'";
    return std::string();
}

}  // namespace sim
