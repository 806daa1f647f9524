// An aircraft's panel.cfg: a Windows-written file read into its windows and virtual cockpits in the
// simulator's order, and a table of lines that are skipped with a message naming line and column.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gaugebench/aircraft/panel_cfg.h"

namespace gaugebench {
namespace {

// The text opens with a UTF-8 byte order mark and uses CRLF line ends, and its section headers
// come in mixed letter case and out of number order. The expected list therefore checks that
// windows come before virtual cockpits, each ordered by number, while every name keeps its written
// spelling.
TEST(PanelCfg, ReadsWindowsThenVirtualCockpitsInNumberOrder) {
    const std::string text = "\xEF\xBB\xBF// written by hand\r\n"
                             "[Window Titles]\r\nWindow00=Main\r\n"
                             "[VCOCKPIT02]\r\ngauge00=vc!late, 0,0,10,10\r\n"
                             "[vcockpit01]\r\nGAUGE00=vc!first ; the first cockpit\r\n"
                             "[WINDOW01]\r\nsize_mm=640,480\r\ngauge00=radio!com, 1,2,3,4,\r\n"
                             "[Window00]\r\n"
                             "gauge10=Panel!Last,  0,0\r\n"
                             "gauge02 = soundgauge!sound, 0,0,1,1,   ./Gauges/x.ini , more   // the module\r\n"
                             "gauge01=Panel!Engine_Sound\r\n";
    const PanelCfg cfg = ParsePanelCfg(text, "panel.cfg");
    // The streamed message is evaluated only when the check fails, so front() is reached only when
    // problems holds an entry.
    EXPECT_TRUE(cfg.problems.empty()) << cfg.problems.front();
    std::vector<std::string> order;
    for (const PanelSection& s : cfg.sections)
        for (const PanelGaugeLine& g : s.gauges)
            order.push_back(s.name + ":" + std::to_string(g.number) + ":" + g.collection + "!" + g.gauge + ":" +
                            g.parameters + ":" + std::to_string(g.line) + ":" + std::to_string(g.column));
    // Within Window00 the gauges sort by number (1, 2, 10), not by line. Parameters are what
    // follows the fourth number, trimmed and without the trailing `//` comment. A trailing comma
    // after four numbers, or a line with only x and y, both give empty parameters.
    const std::vector<std::string> expected = {
        "Window00:1:Panel!Engine_Sound::14:1", "Window00:2:soundgauge!sound:./Gauges/x.ini , more:13:1",
        "Window00:10:Panel!Last::12:1",        "WINDOW01:0:radio!com::10:1",
        "vcockpit01:0:vc!first::7:1",          "VCOCKPIT02:0:vc!late::5:1",
    };
    EXPECT_EQ(order, expected);
    // Sections are in the same order as the expected list: Window00, WINDOW01, vcockpit01,
    // VCOCKPIT02.
    ASSERT_EQ(cfg.sections.size(), 4u);
    EXPECT_FALSE(cfg.sections[1].virtualCockpit);
    EXPECT_TRUE(cfg.sections[2].virtualCockpit);
    // The number comes from the header's digits, here 02.
    EXPECT_EQ(cfg.sections[3].number, 2);
}

// What the studio's picture of a window needs: each gauge's place and size, the background bitmap
// (`file=` before the screen-size variants, whichever comes first) and size_mm.
TEST(PanelCfg, KeepsEachWindowsBitmapUnitsAndGaugePlaces) {
    // The FILE key matches in any letter case and with blanks around '='. Its value keeps the
    // blank inside the name and drops the ';' comment. Window01 has only a screen-size variant,
    // and that variant is the one used.
    const std::string text = "[Window00]\r\nfile_1024=small.bmp\r\nFILE = Panel Main.bmp ; the panel\r\n"
                             "file_1280=big.bmp\r\nsize_mm=1024, 768\r\n"
                             "gauge00=a!b, 10,-20,300,150\r\ngauge01=a!c, 5,6\r\n"
                             "[Window01]\r\nfile_1024=only.bmp\r\nsize_mm=wide\r\n";
    const PanelCfg cfg = ParsePanelCfg(text, "panel.cfg");
    EXPECT_TRUE(cfg.problems.empty()) << cfg.problems.front();
    ASSERT_EQ(cfg.sections.size(), 2u);
    const PanelSection& main = cfg.sections[0];
    EXPECT_EQ(main.bitmap, "Panel Main.bmp");
    // "1024, 768" splits at the comma, and the blank after it is ignored.
    EXPECT_EQ(main.sizeWidth, 1024);
    EXPECT_EQ(main.sizeHeight, 768);
    ASSERT_EQ(main.gauges.size(), 2u);
    const PanelGaugeLine& sized = main.gauges[0];
    EXPECT_EQ(std::vector<int>({sized.x, sized.y, sized.width, sized.height}),
              std::vector<int>({10, -20, 300, 150}));
    // hasWidth and hasHeight tell a written size from an absent one. The line with only x and y
    // leaves both false.
    EXPECT_TRUE(sized.hasWidth && sized.hasHeight);
    const PanelGaugeLine& placed = main.gauges[1];
    EXPECT_EQ(std::vector<int>({placed.x, placed.y}), std::vector<int>({5, 6}));
    EXPECT_FALSE(placed.hasWidth || placed.hasHeight);
    EXPECT_EQ(cfg.sections[1].bitmap, "only.bmp");
    // An unreadable size_mm such as "wide" leaves the width at 0 and, as the empty problems check
    // shows, is not reported.
    EXPECT_EQ(cfg.sections[1].sizeWidth, 0);
}

// One malformed input and the exact message it must give. An input may hold more than one text
// line, joined by CRLF.
struct BadLines {
    const char* lines; // after a line [Window00]
    const char* message;
};

// Columns point at the part at fault. That is the value after '=' (column 9), its first non-blank
// character (column 10 for " !g"), the place just after '!' (column 11), or column 1 for a bad
// key. Keys are quoted in lower case, and a key number too large to read is refused like a
// non-number. For "two", column 17 is its first letter after "c!g, 1, ". A repeated header is
// matched in any letter case and is also detected across a bare LF.
const BadLines BAD_LINES[] = {
    {"gauge00=nobang, 0,0,10,10", "panel.cfg:2:9: expected COLLECTION!GAUGE (no '!' in 'nobang')"},
    {"gauge00=", "panel.cfg:2:9: expected COLLECTION!GAUGE after '='"},
    {"gauge01= !g, 1,2,3,4", "panel.cfg:2:10: no collection before '!'"},
    {"gauge02=c! , 1", "panel.cfg:2:11: no gauge name after '!'"},
    {"gaugeX=c!g", "panel.cfg:2:1: a gauge line's key is gaugeNN, NN a number (found 'gaugex')"},
    {"gauge99999999999=c!g",
     "panel.cfg:2:1: a gauge line's key is gaugeNN, NN a number (found 'gauge99999999999')"},
    {"Gauge03=c!g, 1, two, 3, 4", "panel.cfg:2:17: y is a whole number (found 'two')"},
    {"gauge05=a!b, 0, 0, 1.5, 2", "panel.cfg:2:20: width is a whole number (found '1.5')"},
    {"just words", "panel.cfg:2:1: expected KEY=VALUE"},
    {"  [Window01", "panel.cfg:2:3: a section name without ']'"},
    {"gauge04=a!b ; one\r\ngauge04=c!d",
     "panel.cfg:3:1: gauge04 is given twice in [Window00] (first on line 2); the second is skipped"},
    {"[window00]\ngauge00=a!b",
     "panel.cfg:2:1: [window00] is given twice (first on line 1); the second is skipped"},
};

TEST(PanelCfg, SkipsAMalformedLineWithItsPlace) {
    for (const BadLines& c : BAD_LINES) {
        SCOPED_TRACE(c.lines);
        const PanelCfg cfg = ParsePanelCfg(
            std::string("[Window00]\r\n") + c.lines + "\r\n[Window09]\r\ngauge20=ok!kept\r\n", "panel.cfg");
        ASSERT_EQ(cfg.problems.size(), 1u);
        EXPECT_EQ(cfg.problems[0], c.message);
        // The line is skipped; the rest of the panel is read.
        ASSERT_FALSE(cfg.sections.empty());
        const PanelSection& last = cfg.sections.back();
        EXPECT_EQ(last.name, "Window09");
        ASSERT_EQ(last.gauges.size(), 1u);
        EXPECT_EQ(last.gauges[0].gauge, "kept");
    }
}

} // namespace
} // namespace gaugebench
