#include "PaintSpy.h"
#include "TestSupport.h"

#include "CharacterPicker.h"
#include "Cp437.h"
#include "GlyphAtlas.h"

#include <QDockWidget>
#include <QLabel>

#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>


namespace {

// The order is pm1, pm2, pm3, and Checked keeps it in its result.
QList<QAction *> AllItems(TForm1 &f)
{
    return Part<PaletteMenu>(f, "pm1")->actions() + Part<PaletteMenu>(f, "pm2")->actions() + Part<PaletteMenu>(f, "pm3")->actions();
}

// Collects across the three palettes together. Comparing the result with a list of one name
// therefore also shows that the pick cleared a mark in another menu.
QStringList Checked(TForm1 &f)
{
    QStringList names;
    for (QAction *a : AllItems(f))
        if (a->isChecked())
            names << a->objectName();
    return names;
}

// Looks items up by object name, which can't be worked out from the code: N2001 is 200 and N2002
// is 201, but N2051 is 204 and N2052 is 205. An unknown name gives null.
QAction *Item(TForm1 &f, const QString &name)
{
    for (QAction *a : AllItems(f))
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace

class TestPalettes : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;
    const nfo::Grid &Cells() const { return form->document().Cells(); }
    QTemporaryDir m_dir; // pictures of failures; kept once one is there
private slots:
    void init()
    {
        form = NewShownForm();
    }
    void cleanup() { form.reset(); }

    // A click in the picker picks as a palette does: the palettes' check
    // marks follow, the picker marks it, and the palette's picture shows it.
    void pickerPicks_data()
    {
        // The rows cover a code in the first palette, one in the third and two in none. For those
        // two no item may stay checked, not even the 176 from the start.
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("button"); // the palette button that shows the glyph
        QTest::newRow("a shade of the first palette") << 178 << QStringList{"n178"} << "ToolButton1";
        QTest::newRow("a double corner of the third") << 201 << QStringList{"N2002"} << "ToolButton6";
        QTest::newRow("a letter in no palette") << int('A') << QStringList{} << "";
        QTest::newRow("code 0") << 0 << QStringList{} << "";
    }
    void pickerPicks()
    {
        QFETCH(int, code);
        QFETCH(QStringList, checked);
        QFETCH(QString, button);
        CharacterPicker *picker = Part<CharacterPicker>(*form, "CharacterPicker");
        QVERIFY(Part<QDockWidget>(*form, "CharactersDock")->isVisible());
        // The rectangle is the whole cell with its frame. The glyph itself starts 2 pixels further
        // in, which is why the comparison below adds 2 to x and y.
        const QRect cell = picker->codeRect(std::uint8_t(code));
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(int(form->CurrentChar()), code);
        QCOMPARE(Checked(*form), checked);
        QVERIFY(Part<QLabel>(*form, "CharStatus")->text().contains(QString::number(code)));
        // Pictures are brought to RGB32 so that their pixels compare with plain opaque colours,
        // whatever format the grab has.
        const QImage shown = picker->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const nfo::GlyphAtlas &atlas = *form->canvasAtlas();
        // Every glyph in its cell, drawn with the canvas's own glyphs, and the current one framed.
        for (int c = 0; c < 256; ++c) {
            const QRect r = picker->codeRect(std::uint8_t(c));
            QVERIFY2(CellShowsGlyph(shown, r.x() + 2, r.y() + 2, atlas, std::uint8_t(c)), qPrintable(QString::number(c)));
        }
        QCOMPARE(shown.pixel(cell.topLeft()), picker->palette().highlight().color().rgb());
        // Flipping the lowest bit gives a neighbouring code, such as 179 for 178 or 200 for 201.
        // Its corner must look different, or the frame would mark nothing.
        QVERIFY(shown.pixel(picker->codeRect(std::uint8_t(code ^ 1)).topLeft()) != shown.pixel(cell.topLeft()));
        for (const char *name : {"ToolButton1", "ToolButton5", "ToolButton6"}) {
            auto *b = form->findChild<QToolButton *>(name);
            const QImage icon = b->icon().pixmap(QSize(50, 25)).toImage().convertToFormat(QImage::Format_RGB32);
            // The glyph is expected centred in a 50 by 25 icon. The comparison has to come out
            // true for the named button and false for the other two, so a button that wrongly took
            // over the glyph fails the test as well.
            const int x = (50 - atlas.width(std::uint8_t(code))) / 2, y = (25 - atlas.height()) / 2;
            QCOMPARE(CellShowsGlyph(icon, x, y, atlas, std::uint8_t(code)), button == name);
        }
    }

    // A part of the picker repainted shows what a whole repaint shows there,
    // and a new current character repaints its two cells only.
    void pickerRepaintsOnlyWhatChanged_data()
    {
        QTest::addColumn<QRect>("part");
        QTest::newRow("inside one cell") << QRect(30, 30, 3, 3);
        QTest::newRow("across cells, off their grid") << QRect(21, 17, 57, 43);
        QTest::newRow("the slots and their keys") << QRect(0, 400, 300, 60);
        // This rectangle is meant to reach past the picker's edge, which is why the comparison
        // uses only the part inside the widget.
        QTest::newRow("the bottom right corner") << QRect(150, 300, 400, 400);
    }
    void pickerRepaintsOnlyWhatChanged()
    {
        QFETCH(QRect, part);
        CharacterPicker *picker = Part<CharacterPicker>(*form, "CharacterPicker");
        const QImage whole = picker->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage partly(picker->size(), QImage::Format_RGB32);
        // Magenta stands out against what the picker paints, so a pixel the partial repaint left
        // untouched shows up in the comparison.
        partly.fill(Qt::magenta);
        const QRect shown = part & picker->rect();
        // The part lands where it lies in the picker.
        picker->render(&partly, shown.topLeft(), QRegion(part));
        QCOMPARE(partly.copy(shown), whole.copy(shown));

        PaintSpy spy;
        QCoreApplication::processEvents();
        picker->installEventFilter(&spy);
        // The form starts with 176, so that cell loses its frame and 200 gains one.
        picker->setCurrent(200);
        QCoreApplication::processEvents();
        picker->removeEventFilter(&spy);
        // A margin of 2 pixels around both cells is allowed. Painting less than this region
        // passes, anything outside it fails, and the check for an empty region catches a picker
        // that did not repaint at all.
        const QRegion cells = QRegion(picker->codeRect(176).adjusted(-2, -2, 2, 2)) + picker->codeRect(200).adjusted(-2, -2, 2, 2);
        QVERIFY(!spy.painted.isEmpty());
        QVERIFY((spy.painted - cells).isEmpty());
    }

    // The text is the decimal code, the code in two hex digits, and the Unicode character with its
    // name. Code 1 is described by the picture that code page 437 shows for it, not as a control
    // character.
    void glyphsAreDescribed()
    {
        QCOMPARE(GlyphDescription(176), QString("176  0xB0  U+2591 LIGHT SHADE"));
        QCOMPARE(GlyphDescription(201), QString("201  0xC9  U+2554 BOX DRAWINGS DOUBLE DOWN AND RIGHT"));
        QCOMPARE(GlyphDescription(1), QString("1  0x01  U+263A WHITE SMILING FACE"));
        QCOMPARE(Item(*form, "n219")->toolTip(), GlyphDescription(219));
        QVERIFY(Part<PaletteMenu>(*form, "pm3")->toolTipsVisible());
    }

    // F1 to F10 make their characters current, with the Text tool they type
    // them, and with Ctrl they take the current character.
    void slotKeys()
    {
        QTest::keyClick(form.get(), Qt::Key_F1);
        QCOMPARE(int(form->CurrentChar()), 196);
        QTest::keyClick(form.get(), Qt::Key_F10);
        QCOMPARE(int(form->CurrentChar()), 219);
        QCOMPARE(Checked(*form), QStringList{"n219"});
        // Makes 81, the code of Q, current by clicking its cell. No slot key has produced it so
        // far in this test, so finding it under F3 later proves that the slot was changed.
        QTest::mouseClick(Part<CharacterPicker>(*form, "CharacterPicker"), Qt::LeftButton, Qt::NoModifier, Part<CharacterPicker>(*form, "CharacterPicker")->codeRect('Q').center());
        QTest::keyClick(form.get(), Qt::Key_F3, Qt::ControlModifier);
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().startsWith("F3 now holds 81"));
        // F1 moves the current character away to 196 first. Otherwise Q would still be current
        // from the click and F3 would prove nothing.
        QTest::keyClick(form.get(), Qt::Key_F1);
        QTest::keyClick(form.get(), Qt::Key_F3);
        QCOMPARE(int(form->CurrentChar()), int('Q'));
        const QImage shown = Part<CharacterPicker>(*form, "CharacterPicker")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Slots are counted from 0, so F3 is slot 2.
        const QRect slot = Part<CharacterPicker>(*form, "CharacterPicker")->slotRect(2);
        QVERIFY(CellShowsGlyph(shown, slot.x() + 2, slot.y() + 2, *form->canvasAtlas(), 'Q'));
        // With the Text tool, a slot types its character at the caret.
        QTest::keyClick(form.get(), Qt::Key_T);
        ImageView *img = form->frame()->img;
        // This point is (23,77), inside column 2, row 4. The two keys then fill columns 2 and 3,
        // and the caret has to stand in column 4 of the same row.
        QTest::mouseClick(img, Qt::LeftButton, Qt::NoModifier, QPoint(2 * CellWidth + 3, 4 * CellHeight + 5));
        QTest::keyClick(form.get(), Qt::Key_F7);
        QTest::keyClick(form.get(), Qt::Key_F3);
        QCOMPARE(int(Cells()[4][2]), 176);
        QCOMPARE(int(Cells()[4][3]), int('Q'));
        QCOMPARE(img->caret().topLeft(), QPoint(4 * CellWidth, 4 * CellHeight));
    }

    // Closed and shown again, the picker gives and takes room of its own: the frame keeps its size.
    void pickerComesAndGoes()
    {
        // Both sizes are taken while the dock is shown. The retrying checks below allow for a
        // window that is resized only after the action returns, and the last width must equal this
        // one exactly, so that hiding and showing doesn't make the window creep.
        const QSize frame = form->frame()->size();
        const int width = form->width();
        Part<QAction>(*form, "Characters1")->trigger();
        QTRY_VERIFY(!Part<QDockWidget>(*form, "CharactersDock")->isVisible());
        QTRY_COMPARE(form->frame()->size(), frame);
        QVERIFY(form->width() < width);
        Part<QAction>(*form, "Characters1")->trigger();
        QTRY_VERIFY(Part<QDockWidget>(*form, "CharactersDock")->isVisible());
        QTRY_COMPARE(form->frame()->size(), frame);
        QCOMPARE(form->width(), width);
        QCOMPARE(form->findChild<QMenu *>("View1")->actions().contains(Part<QAction>(*form, "Characters1")), true);
    }

    // Pins the object names and the order of the items. Together the three lists hold the 48 codes
    // from 176 to 223, each exactly once: 8 in pm1, 11 in pm2 and 29 in pm3.
    void itemsNamesAndCodes_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("pm1") << "pm1" << QStringList{"n176", "n177", "n178", "n219", "n220", "n221", "n222", "n223"}
                             << QList<int>{176, 177, 178, 219, 220, 221, 222, 223};
        QTest::newRow("pm2") << "pm2"
                             << QStringList{"n179", "N180", "N191", "N1921", "N1931", "N1941", "N1951", "N1961",
                                            "N1971", "N2171", "N2181"}
                             << QList<int>{179, 180, 191, 192, 193, 194, 195, 196, 197, 217, 218};
        QTest::newRow("pm3") << "pm3"
                             << QStringList{"N1811", "N1821", "N1831", "N1841", "N1851", "N1861", "N1871", "N1881",
                                            "N1891", "N1901", "N1981", "N1991", "N2001", "N2002", "N2021",
                                            "N2031", "N2051", "N2052", "N2061", "N2071", "N2081", "N2091",
                                            "N2101", "N2111", "N2121", "N2131", "N2141", "N2151", "N2161"}
                             << QList<int>{181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 198, 199, 200, 201, 202,
                                           203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216};
    }
    void itemsNamesAndCodes()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, codes);
        auto *m = form->findChild<QMenu *>(menu);
        QVERIFY(m);
        QStringList gotNames;
        QList<int> gotCodes;
        for (QAction *a : m->actions()) {
            gotNames << a->objectName();
            // The caption is the one glyph, not the decimal code.
            QCOMPARE(a->text().size(), 1);
            // The code is worked back from the caption through the code page table. A glyph
            // without a code there counts as 0, which is in none of the lists, so it fails the
            // comparison at the end.
            gotCodes << int(nfo::Cp437FromUnicode(a->text().front().unicode()).value_or(0));
            QVERIFY(a->isCheckable());
            // Shortcuts belong to pm1 alone: there the shortcut must not be empty, and in the
            // other two it must be.
            QCOMPARE(a->shortcut().isEmpty(), menu != "pm1");
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotCodes, codes);
    }

    void startState()
    {
        QCOMPARE(int(form->CurrentChar()), 176);
        QCOMPARE(Checked(*form), QStringList{"n176"});
    }

    void pickMovesTheCheck_data()
    {
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<int>("code");
        QTest::newRow("N1961") << QStringList{"N1961"} << "N1961" << 196;
        QTest::newRow("pm3 after pm2") << QStringList{"N1961", "N2052"} << "N2052" << 205;
        QTest::newRow("back to pm1") << QStringList{"N2052", "n222"} << "n222" << 222;
        // Triggering a checkable action normally flips its mark, so picking the checked item again
        // could leave nothing checked. This row and the next make sure that it stays checked.
        QTest::newRow("the checked item again") << QStringList{"n176"} << "n176" << 176;
        QTest::newRow("same item twice") << QStringList{"N191", "N191"} << "N191" << 191;
    }
    void pickMovesTheCheck()
    {
        QFETCH(QStringList, picks);
        QFETCH(QString, checked);
        QFETCH(int, code);
        for (const QString &name : picks)
            Item(*form, name)->trigger();
        QCOMPARE(Checked(*form), QStringList{checked});
        QCOMPARE(int(form->CurrentChar()), code);
    }

    void shortcutsWorkWhileClosed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        // The digit is the item's place in pm1, not part of its code: the fourth item is 219 and
        // the eighth is 223.
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << 176;
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << 219;
        QTest::newRow("Ctrl+8") << int(Qt::Key_8) << 223;
    }
    void shortcutsWorkWhileClosed()
    {
        QFETCH(int, key);
        QFETCH(int, code);
        // Moves away from 176 first, since it is current at the start and Ctrl+1 would pass
        // without doing anything. The window is then activated because Qt matches a window's
        // shortcuts only while it is active.
        Item(*form, "N1961")->trigger();
        form->activateWindow();
        QTest::keyClick(form.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(int(form->CurrentChar()), code);
        QCOMPARE(Checked(*form).size(), 1);
    }

    void arrowOpensPaletteBelowButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::newRow("ToolButton1") << "ToolButton1" << "pm1";
        QTest::newRow("ToolButton5") << "ToolButton5" << "pm2";
        QTest::newRow("ToolButton6") << "ToolButton6" << "pm3";
    }
    void arrowOpensPaletteBelowButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        auto *b = form->findChild<QToolButton *>(button);
        QString opened;
        QPoint at;
        // The callback is set up before the click and must have run by the time mouseClick
        // returns, since the results are compared right after it. It closes the popup itself so
        // that the test isn't left with an open menu.
        WhenPopup([&](QWidget *popup) {
            opened = popup->objectName();
            at = popup->pos();
            popup->close();
        });
        QTest::mouseClick(b, Qt::LeftButton, {}, ArrowPoint(b));
        QCOMPARE(opened, menu);
        // The menu's top left corner must meet the button's bottom left corner, in screen
        // coordinates.
        QCOMPARE(at, b->mapToGlobal(QPoint(0, b->height())));
        QCOMPARE(int(form->CurrentChar()), 176); // closed without a pick
    }

    void faceDoesNotOpen()
    {
        // A palette about to open says so before it is shown, whatever the timing.
        bool opened = false;
        auto *palette = Part<QMenu>(*form, "pm2");
        const auto watch = connect(palette, &QMenu::aboutToShow, [&] { opened = true; });
        QTest::mouseClick(Part<QToolButton>(*form, "ToolButton5"), Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        disconnect(watch);
        QVERIFY(!opened);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(int(form->CurrentChar()), 176);
    }

    void pickWithMouse_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mouseButton");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::newRow("pm2 left") << "ToolButton5" << int(Qt::LeftButton) << "N1961" << 196;
        QTest::newRow("pm2 right") << "ToolButton5" << int(Qt::RightButton) << "N2181" << 218;
        QTest::newRow("pm3 right") << "ToolButton6" << int(Qt::RightButton) << "N2161" << 216;
        QTest::newRow("pm1 left") << "ToolButton1" << int(Qt::LeftButton) << "n219" << 219;
        // In pm2 and pm3 the right button picks like the left one, but in pm1 it does not, so the
        // character stays 176.
        QTest::newRow("pm1 ignores right") << "ToolButton1" << int(Qt::RightButton) << "n219" << 176;
    }
    void pickWithMouse()
    {
        QFETCH(QString, button);
        QFETCH(int, mouseButton);
        QFETCH(QString, item);
        QFETCH(int, code);
        auto *b = form->findChild<QToolButton *>(button);
        int charInsideHandler = -1;
        WhenPopup([&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            // The item's rectangle is read while the menu is open and laid out. The pointer is
            // moved there before the click, so that the menu has the item under the pointer as its
            // active one.
            const QPoint p = menu->actionGeometry(Item(*form, item)).center();
            QTest::mouseMove(menu, p);
            QTest::mouseClick(menu, Qt::MouseButton(mouseButton), {}, p);
            // -1 means that the click had already closed the menu. If the menu is still open, the
            // value is the current character, and the menu has to be closed here. That happens
            // when the right button is ignored in pm1, so the check at the end leaves out 176.
            charInsideHandler = menu->isVisible() ? int(form->CurrentChar()) : -1;
            if (menu->isVisible())
                menu->close();
        });
        QTest::mouseClick(b, Qt::LeftButton, {}, ArrowPoint(b));
        QCOMPARE(int(form->CurrentChar()), code);
        if (code != 176)
            QCOMPARE(charInsideHandler, -1); // the pick closed the palette
    }

    void paletteLooksRight()
    {
        QImage shot;
        QRect hovered, checked;
        auto *menu = Part<PaletteMenu>(*form, "pm1");
        WhenPopup([&](QWidget *) {
            hovered = menu->actionGeometry(Item(*form, "n219"));
            checked = menu->actionGeometry(Item(*form, "n176"));
            QTest::mouseMove(menu, hovered.center());
            QVERIFY(QTest::qWaitFor([&] { return menu->activeAction() == Item(*form, "n219"); }, AnswerDeadlineMs));
            shot = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
            menu->close();
        });
        QTest::mouseClick(Part<QToolButton>(*form, "ToolButton1"), Qt::LeftButton, {}, ArrowPoint(Part<QToolButton>(*form, "ToolButton1")));
        QVERIFY(!shot.isNull());
        QCOMPARE(Part<TRyMenu>(*form, "RyMenu")->checkedColor(), QColor(231, 231, 232));
        // Gutter blue and white ground on a plain item.
        const QRect plain = menu->actionGeometry(Item(*form, "n177"));
        QCOMPARE(QColor(shot.pixel(plain.left() + 2, plain.center().y())), QColor(Qt::blue));
        QCOMPARE(QColor(shot.pixel(plain.right() - 2, plain.center().y())), QColor(Qt::white));
        QVERIFY(plain.height() >= 18);
        // The item under the pointer: selection colour, gutter included, framed in black.
        QCOMPARE(QColor(shot.pixel(hovered.left() + 3, hovered.center().y())), QColor(160, 160, 164));
        QCOMPARE(QColor(shot.pixel(hovered.right() - 3, hovered.center().y())), QColor(160, 160, 164));
        QCOMPARE(QColor(shot.pixel(hovered.left(), hovered.center().y())), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(hovered.center().x(), hovered.top())), QColor(Qt::black));
        // The check box: black frame, filled with the checked colour, centred in the gutter.
        const int gutter = TRyMenu::GutterWidth;
        QCOMPARE(QColor(shot.pixel(checked.left() + gutter / 2 - 4, checked.top() + 4)), QColor(231, 231, 232));
        QCOMPARE(QColor(shot.pixel(checked.left() + (gutter - 14) / 2, checked.center().y())), QColor(Qt::black));
        // The caption glyph equals its atlas bitmap, ink black over the item's ground.
        const nfo::GlyphAtlas &atlas = *form->canvasAtlas();
        for (auto [rect, code, ground] : {std::tuple{plain, 177, QColor(Qt::white)},
                                          std::tuple{hovered, 219, QColor(160, 160, 164)},
                                          std::tuple{checked, 176, QColor(Qt::white)}}) {
            const int gx = rect.left() + gutter + TRyMenu::TextIndent;
            const int gy = rect.top() + (rect.height() - atlas.height()) / 2;
            for (int y = 0; y < atlas.height(); ++y)
                for (int x = 0; x < atlas.width(std::uint8_t(code)); ++x)
                    if (QColor(shot.pixel(gx + x, gy + y))
                        != (atlas.inkAt(std::uint8_t(code), x, y) ? QColor(Qt::black) : ground)) {
                        const QString saved = m_dir.filePath("pm1.png");
                        m_dir.setAutoRemove(false);
                        shot.save(saved);
                        QFAIL(qPrintable(QString("glyph %1 differs at %2,%3; the palette is in %4")
                                             .arg(code).arg(x).arg(y).arg(saved)));
                    }
        }
        // The tick is bold: drawn twice, the second time one pixel higher.
        const int side = std::min(gutter, checked.height()) - 4;
        const QRect box(checked.left() + (gutter - side) / 2, checked.top() + (checked.height() - side) / 2, side, side);
        const QPoint corner(box.left() + side / 2 - 1, box.bottom() - 3);
        QCOMPARE(QColor(shot.pixel(corner)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(corner - QPoint(0, 1))), QColor(Qt::black));
    }
};

NFO_TEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
