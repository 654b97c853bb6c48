// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/pdf_view.h"
#include "lx/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "tests/fakes/lx_recording_canvas.h"
#include "tests/fakes/pdf_view_fake_document.h"

namespace {

using Lx::CPdfView;
using Lx::Event;
using Lx::EventType;
using Lx::Key;
using Lx::OpKind;
using Lx::RecordingCanvas;
using Lx::Rect;
namespace PageGeometry = Lx::PageGeometry;
using Lx::Pdf::FakeDocument;

// A control 300 x 328: page area (14, 14, 260, 300), track x 274, render width 256.
constexpr Rect kViewRect{0, 0, 300, 328};
constexpr Rect kPageArea{14, 14, 260, 300};

struct ViewFixture : ::testing::Test {
  CPdfView view;
  FakeDocument* doc = nullptr;
  std::vector<std::pair<int32_t, int32_t>> notified;

  void SetUp() override {
    view.SetRect(kViewRect);
    view.OnPageChanged([this](int32_t current, int32_t count) { notified.emplace_back(current, count); });
  }
  // heightPerWidth 4: a 256-wide render is 1024 high, drawn 1040 high, so
  // the page scrolls by up to 740 pixels.
  void Open(int32_t pages, double heightPerWidth = 4.0, Lx::Pdf::PageSize firstPage = {}) {
    auto document = std::make_unique<FakeDocument>(pages, heightPerWidth);
    if (firstPage.width > 0) document->SetPageSize(0, firstPage);
    doc = document.get();
    ASSERT_TRUE(view.OpenDocument(std::move(document), "doc.pdf", ""));
  }
  RecordingCanvas Paint(bool images = true) {
    RecordingCanvas canvas({800, 600});
    canvas.imagesSupported = images;
    view.Paint(canvas);
    return canvas;
  }
  static Event Make(EventType type, int32_t x = 0, int32_t y = 0) {
    Event e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
  }
  bool Send(Event e) {
    view.OnEvent(e);
    return e.handled;
  }
  bool SendKey(Key key) {
    Event e = Make(EventType::KeyDown);
    e.key = static_cast<uint16_t>(key);
    return Send(e);
  }
  bool SendWheel(int32_t wheel) {
    Event e = Make(EventType::Wheel, 100, 100);
    e.wheel = wheel;
    return Send(e);
  }
  void DragPage(int32_t fromY, int32_t toY) {
    Send(Make(EventType::ButtonDown, 100, fromY));
    Send(Make(EventType::MouseMove, 100, toY));
    Send(Make(EventType::ButtonUp, 100, toY));
  }
  // The one message drawn, expected centred in `r` with the canvas metrics.
  static void ExpectCentredMessage(const RecordingCanvas& canvas, const std::string& text, const Rect& r) {
    const auto texts = canvas.OfKind(OpKind::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, text);
    const Lx::Size size = RecordingCanvas::TextSize(text, 13);
    EXPECT_EQ(texts[0].from,
              (Lx::Point{r.x + (r.width - size.width) / 2, r.y + (r.height - size.height) / 2}));
    EXPECT_EQ(texts[0].color, (Lx::Color{80, 88, 104, 255}));
  }
};

TEST_F(ViewFixture, WithoutDocumentShowsPlaceholder) {
  RecordingCanvas canvas = Paint();
  ExpectCentredMessage(canvas, "Sin documento PDF cargado.", kPageArea);
  EXPECT_EQ(canvas.OfKind(OpKind::FillRect).front().color, (Lx::Color{226, 229, 236, 255}));
  EXPECT_FALSE(view.GoToPage(0));
}

TEST_F(ViewFixture, OpenShowsFirstPageAtSnappedWidth) {
  Open(12, 362.0 / 256.0);
  EXPECT_EQ(notified, (std::vector<std::pair<int32_t, int32_t>>{{0, 12}}));
  EXPECT_EQ(view.PageCount(), 12);
  RecordingCanvas canvas = Paint();
  ASSERT_EQ(doc->renders, (std::vector<std::pair<int32_t, int32_t>>{{0, 256}}));
  const auto images = canvas.OfKind(OpKind::DrawImageRGBA);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].imageWidth, 256);
  EXPECT_EQ(images[0].imageHeight, 362);
  EXPECT_EQ(images[0].rect, (Rect{14, 14, 260, 368}));  // scaled to the page-area width
  // Shadow, paper and border frame the page; everything inside is clipped.
  const auto fills = canvas.OfKind(OpKind::FillRect);
  ASSERT_GE(fills.size(), 3u);
  EXPECT_EQ(fills[1].rect, (Rect{17, 17, 260, 368}));
  EXPECT_EQ(fills[1].color, (Lx::Color{0, 0, 0, 45}));
  EXPECT_EQ(fills[2].rect, (Rect{14, 14, 260, 368}));
  EXPECT_EQ(fills[2].color, (Lx::Color{255, 255, 255, 255}));
  EXPECT_TRUE(images[0].clipped);
  EXPECT_EQ(images[0].clip, kPageArea);
  const auto border = canvas.OfKind(OpKind::DrawRect);
  ASSERT_EQ(border.size(), 1u);
  EXPECT_EQ(border[0].color, (Lx::Color{198, 204, 216, 255}));
  EXPECT_EQ(canvas.SaveDepth(), 0);
}

TEST_F(ViewFixture, CacheKeepsImageUntilPageOrWidthChanges) {
  Open(3);
  Paint();
  Paint();
  view.SetRect({0, 0, 302, 328});  // page area 262: still 256
  Paint();
  EXPECT_EQ(doc->renders.size(), 1u);
  view.SetRect({0, 0, 310, 328});  // page area 270: 272
  Paint();
  ASSERT_EQ(doc->renders.size(), 2u);
  EXPECT_EQ(doc->renders.back(), (std::pair<int32_t, int32_t>{0, 272}));
}

TEST_F(ViewFixture, GoToPageResetsScrollAndRendersThatPage) {
  Open(5);
  Paint();
  DragPage(200, 100);
  ASSERT_EQ(view.ScrollOffset(), 100);
  EXPECT_TRUE(view.GoToPage(2));
  EXPECT_EQ(view.ScrollOffset(), 0);
  EXPECT_EQ(notified.back(), (std::pair<int32_t, int32_t>{2, 5}));
  Paint();
  EXPECT_EQ(doc->renders.back().first, 2);
  const size_t notes = notified.size();
  EXPECT_TRUE(view.GoToPage(2));  // same page: no change, no notice
  EXPECT_FALSE(view.GoToPage(5));
  EXPECT_FALSE(view.GoToPage(-1));
  EXPECT_EQ(notified.size(), notes);
  EXPECT_EQ(view.CurrentPage(), 2);
}

// A rectangle of the page (points as shown) scrolled into view with a
// margin: at the page's foot the view scrolls down to it, at its top back
// up; one wider than the view shows its top left; without a page size
// nothing moves.
TEST_F(ViewFixture, ScrollIntoViewShowsARectangleOfThePage) {
  Open(2);
  Paint();
  const Lx::Pdf::PageSize size = doc->PageSizeOf(0);
  const Rect area = kViewRect;
  auto shownOf = [&](const PageGeometry::PointRect& r) {
    return PageGeometry::PointsToPixels(view.PageRect(), size.width, size.height, r);
  };
  const PageGeometry::PointRect foot{50, 40, 200, 60};
  ASSERT_TRUE(view.ScrollIntoView(foot));
  Rect shown = shownOf(foot);
  EXPECT_GT(view.ScrollOffset(), 0);
  EXPECT_GE(shown.y, area.y);
  EXPECT_LE(shown.y + shown.height, area.y + area.height - 30) << "with its margin";
  const PageGeometry::PointRect top{50, size.height - 80, 200, 60};
  ASSERT_TRUE(view.ScrollIntoView(top));
  EXPECT_EQ(view.ScrollOffset(), 0);
  // Taller than the view: its top comes into view, not its foot.
  const PageGeometry::PointRect tall{0, 0, 100, size.height / 2};
  ASSERT_TRUE(view.ScrollIntoView(tall));
  shown = shownOf(tall);
  EXPECT_GE(shown.y, area.y);
  EXPECT_LT(shown.y, area.y + area.height);
  doc->reportSizes = false;
  const int32_t before = view.ScrollOffset();
  EXPECT_FALSE(view.ScrollIntoView(foot));
  EXPECT_EQ(view.ScrollOffset(), before);
}

TEST_F(ViewFixture, FailedOpenKeepsTheShownDocument) {
  // Without a document the reason takes the page's place.
  EXPECT_FALSE(view.OpenDocument(nullptr, "y.pdf", "No se pudo abrir y.pdf: no es un PDF."));
  EXPECT_EQ(notified.back(), (std::pair<int32_t, int32_t>{-1, 0}));
  ExpectCentredMessage(Paint(), "No se pudo abrir y.pdf: no es un PDF.", kPageArea);
  Open(4);
  bool destroyed = false;
  doc->destroyedFlag = &destroyed;
  view.GoToPage(2);
  const size_t notes = notified.size();
  EXPECT_FALSE(view.OpenDocument(nullptr, "z.pdf", ""));
  EXPECT_EQ(view.ErrorText(), "No se pudo abrir el PDF.");  // a null document without a reason
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(view.Path(), "doc.pdf");
  EXPECT_EQ(view.CurrentPage(), 2);
  EXPECT_EQ(notified.size(), notes);
  EXPECT_EQ(Paint().OfKind(OpKind::DrawImageRGBA).size(), 1u);
}

TEST_F(ViewFixture, RenderFailuresArePaintedOnThePaper) {
  Open(3);
  doc->FailPage(1, "pdftoppm no pudo rasterizar la hoja 2.");
  doc->EmptyPage(2);
  const Rect paper{14, 14, 260, 300};
  struct Case {
    int32_t page;
    const char* message;
  } cases[] = {{1, "pdftoppm no pudo rasterizar la hoja 2."}, {2, "pdftoppm devolvió una página vacía."}};
  for (const Case& c : cases) {
    view.GoToPage(c.page);
    ExpectCentredMessage(Paint(), c.message, paper);
    EXPECT_EQ(view.ErrorText(), c.message);
  }
  // A failed page is not rendered again by every repaint, only after a change.
  const size_t renders = doc->renders.size();
  Paint();
  EXPECT_EQ(doc->renders.size(), renders);
  view.GoToPage(1);
  Paint();
  EXPECT_EQ(doc->renders.size(), renders + 1);
}

TEST_F(ViewFixture, CanvasWithoutRastersSaysSo) {
  Open(1);
  ExpectCentredMessage(Paint(false), "Esta plataforma no puede dibujar imágenes de página.", kPageArea);
}

// A page wider than tall keeps its aspect ratio in a taller view: the paper
// fills the page area and the image sits at its top at the scaled height.
TEST_F(ViewFixture, LandscapePageIsNotStretched) {
  Open(1, 0.5);
  RecordingCanvas canvas = Paint();
  const auto images = canvas.OfKind(OpKind::DrawImageRGBA);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rect, (Rect{14, 14, 260, 130}));
  EXPECT_EQ(canvas.OfKind(OpKind::FillRect)[2].rect, kPageArea);
  EXPECT_TRUE(canvas.OfKind(OpKind::FillRoundRect).empty());  // nothing to scroll
}

TEST_F(ViewFixture, WheelScrollsBySteps) {
  Open(1);
  Paint();
  const std::pair<int32_t, int32_t> cases[] = {{1, -40}, {-1, 40}, {240, -80}, {-600, 120}};
  for (auto [wheel, delta] : cases) {
    DragPage(400, 100);  // from the top: 300
    ASSERT_EQ(view.ScrollOffset(), 300);
    EXPECT_TRUE(SendWheel(wheel));
    EXPECT_EQ(view.ScrollOffset(), 300 + delta) << wheel;
    view.GoToPage(0);
    DragPage(100, 100 + view.ScrollOffset());  // back to 0
  }
  // Clamped at both ends.
  for (int i = 0; i < 20; ++i) SendWheel(-3);
  EXPECT_EQ(view.ScrollOffset(), 740);
  for (int i = 0; i < 20; ++i) SendWheel(3);
  EXPECT_EQ(view.ScrollOffset(), 0);
}

TEST_F(ViewFixture, KeysScrollAndChangePages) {
  Open(3);
  Paint();
  EXPECT_TRUE(SendKey(Key::Down));
  EXPECT_EQ(view.ScrollOffset(), 40);
  EXPECT_TRUE(SendKey(Key::Up));
  EXPECT_EQ(view.ScrollOffset(), 0);
  EXPECT_TRUE(SendKey(Key::PageUp));  // first page: nothing changes, still handled
  EXPECT_EQ(view.CurrentPage(), 0);
  EXPECT_TRUE(SendKey(Key::End));
  EXPECT_EQ(view.CurrentPage(), 2);
  EXPECT_TRUE(SendKey(Key::PageDown));  // last page
  EXPECT_EQ(view.CurrentPage(), 2);
  EXPECT_TRUE(SendKey(Key::PageUp));
  EXPECT_EQ(view.CurrentPage(), 1);
  EXPECT_TRUE(SendKey(Key::Home));
  EXPECT_EQ(view.CurrentPage(), 0);
  EXPECT_FALSE(SendKey(Key::Left));
  EXPECT_FALSE(SendKey(Key::Right));
  EXPECT_FALSE(SendKey(Key::Enter));
}

TEST_F(ViewFixture, DraggingThePageScrollsWithThePointer) {
  Open(1);
  Paint();
  EXPECT_TRUE(Send(Make(EventType::ButtonDown, 100, 200)));
  EXPECT_TRUE(view.IsPanDragging());
  EXPECT_TRUE(Send(Make(EventType::MouseMove, 100, 190)));  // up by 10: scroll down by 10
  EXPECT_EQ(view.ScrollOffset(), 10);
  EXPECT_TRUE(Send(Make(EventType::ButtonUp, 100, 190)));
  EXPECT_FALSE(view.IsPanDragging());
  EXPECT_FALSE(Send(Make(EventType::MouseMove, 100, 100)));  // no drag any more
  EXPECT_EQ(view.ScrollOffset(), 10);
  EXPECT_FALSE(Send(Make(EventType::ButtonUp, 100, 100)));
  Event right = Make(EventType::ButtonDown, 100, 200);
  right.button = Lx::MouseButton::Right;
  EXPECT_FALSE(Send(right));
}

TEST_F(ViewFixture, ScrollBarThumbAndTrack) {
  Open(1);  // scaled height 1040 in an area 300 high: max scroll 740
  RecordingCanvas canvas = Paint();
  const auto thumbs = canvas.OfKind(OpKind::FillRoundRect);
  ASSERT_EQ(thumbs.size(), 1u);
  const Rect thumb{275, 14, 10, 86};  // 300 * 300 / 1040 = 86
  EXPECT_EQ(thumbs[0].rect, thumb);
  EXPECT_EQ(thumbs[0].color, (Lx::Color{176, 182, 194, 255}));
  // Clicking the track below the thumb scrolls by four fifths of the view.
  EXPECT_TRUE(Send(Make(EventType::ButtonDown, 280, 250)));
  EXPECT_EQ(view.ScrollOffset(), 240);
  Send(Make(EventType::ButtonUp, 280, 250));
  EXPECT_TRUE(Send(Make(EventType::ButtonDown, 280, 20)));  // above the middle
  EXPECT_EQ(view.ScrollOffset(), 0);
  Send(Make(EventType::ButtonUp, 280, 20));
  // Grabbing the thumb and dragging it to the bottom scrolls to the end.
  EXPECT_TRUE(Send(Make(EventType::ButtonDown, 280, 30)));
  EXPECT_TRUE(view.IsThumbDragging());
  EXPECT_EQ(Paint().OfKind(OpKind::FillRoundRect)[0].color, (Lx::Color{140, 147, 161, 255}));
  EXPECT_TRUE(Send(Make(EventType::MouseMove, 280, 30 + 107)));  // half of 214
  EXPECT_EQ(view.ScrollOffset(), 370);
  EXPECT_TRUE(Send(Make(EventType::MouseMove, 280, 900)));
  EXPECT_EQ(view.ScrollOffset(), 740);
  EXPECT_TRUE(Send(Make(EventType::ButtonUp, 280, 900)));
  EXPECT_FALSE(view.IsThumbDragging());
  EXPECT_EQ(Paint().OfKind(OpKind::FillRoundRect)[0].rect.y, 14 + 214);
}

// The page's place and size on the control for the zoom modes, on the
// 260 x 300 page area: width-fitted pages scroll, page-fitted ones are
// centred whole, and a zoomed page wider than the area gets a bottom bar.
TEST_F(ViewFixture, ZoomModesPlaceThePage) {
  struct Case {
    const char* name;
    double heightPerWidth;
    Lx::Pdf::PageSize size;  // zero: the fake's A4-wide default
    Lx::ZoomMode mode;
    int32_t percent;
    Rect page;
    int32_t renderWidth;
    int32_t bars;  // scroll-bar thumbs painted
  } cases[] = {
      {"A4 fit width", Lx::Pdf::kA4Portrait, {}, Lx::ZoomMode::FitWidth, 0, {14, 14, 260, 368}, 256, 1},
      {"A4 fit page", Lx::Pdf::kA4Portrait, {}, Lx::ZoomMode::FitPage, 0, {38, 14, 212, 300}, 208, 0},
      {"landscape fit page",
       1 / Lx::Pdf::kA4Portrait,
       {},
       Lx::ZoomMode::FitPage,
       0,
       {14, 72, 260, 184},
       256,
       0},
      {"A4 at 25 %", Lx::Pdf::kA4Portrait, {}, Lx::ZoomMode::Percent, 25, {45, 24, 198, 280}, 192, 0},
      // 841.89 points at 4/3 pixel each: 1123 wide, so 12 pixels go to the bottom bar.
      {"A3 at 100 %",
       Lx::Pdf::kA4Portrait,
       {841.89, 1190.55},
       Lx::ZoomMode::Percent,
       100,
       {14, 14, 1123, 1588},
       1120,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.SetZoom(c.mode, c.percent);  // kept for the next document, which starts at the top left
    Open(2, c.heightPerWidth, c.size);
    RecordingCanvas canvas = Paint();
    EXPECT_EQ(view.PageRect(), c.page);
    ASSERT_FALSE(doc->renders.empty());
    EXPECT_EQ(doc->renders.back().second, c.renderWidth);
    const auto images = canvas.OfKind(OpKind::DrawImageRGBA);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, c.page);
    EXPECT_EQ(canvas.OfKind(OpKind::FillRoundRect).size(), size_t(c.bars));
  }
}

TEST_F(ViewFixture, ZoomStepsAndShortcuts) {
  int zoomNotes = 0;
  view.OnZoomChanged([&] { ++zoomNotes; });
  Open(1, Lx::Pdf::kA4Portrait);
  EXPECT_EQ(view.ZoomPercent(), 33);  // 260 of 794 pixels
  auto sendChar = [&](char c, uint32_t mods) {
    Event e = Make(EventType::Char);
    e.key = static_cast<uint16_t>(c);
    e.modifiers = mods;
    return Send(e);
  };
  EXPECT_TRUE(sendChar('+', Lx::Mod::Control));
  EXPECT_EQ(view.GetZoomMode(), Lx::ZoomMode::Percent);
  EXPECT_EQ(view.ZoomPercent(), 50);
  EXPECT_TRUE(sendChar('=', Lx::Mod::Control | Lx::Mod::Shift));
  EXPECT_EQ(view.ZoomPercent(), 67);
  EXPECT_TRUE(sendChar('-', Lx::Mod::Control));
  EXPECT_EQ(view.ZoomPercent(), 50);
  EXPECT_FALSE(sendChar('+', 0));  // plain characters are not the view's
  for (int i = 0; i < 12; ++i) view.ZoomIn();
  EXPECT_EQ(view.ZoomPercent(), 400);
  for (int i = 0; i < 12; ++i) view.ZoomOut();
  EXPECT_EQ(view.ZoomPercent(), 25);
  EXPECT_TRUE(sendChar('0', Lx::Mod::Control));
  EXPECT_EQ(view.GetZoomMode(), Lx::ZoomMode::FitWidth);
  EXPECT_EQ(zoomNotes, 22);  // the steps that stayed at 400 or 25 changed nothing
  view.SetZoom(Lx::ZoomMode::Percent, 1000);
  EXPECT_EQ(view.ZoomPercent(), 400);
}

TEST_F(ViewFixture, ScrollsBothWaysWhenWiderThanTheView) {
  Open(1, Lx::Pdf::kA4Portrait);
  view.SetZoom(Lx::ZoomMode::Percent, 200);  // 1587 x 2244 in 260 x 288
  Paint();
  EXPECT_EQ(view.ScrollX(), 664);  // zoomed around the centre
  DragPage(100, 100);
  view.SetZoom(Lx::ZoomMode::Percent, 200);
  Send(Make(EventType::ButtonDown, 200, 200));
  Send(Make(EventType::MouseMove, 5000, 5000));  // far right and down: back to the top left
  Send(Make(EventType::ButtonUp, 5000, 5000));
  EXPECT_EQ(view.ScrollX(), 0);
  EXPECT_EQ(view.ScrollOffset(), 0);
  Event shiftWheel = Make(EventType::Wheel, 100, 100);
  shiftWheel.wheel = -1;
  shiftWheel.modifiers = Lx::Mod::Shift;
  EXPECT_TRUE(Send(shiftWheel));
  EXPECT_EQ(view.ScrollX(), 40);
  EXPECT_EQ(view.ScrollOffset(), 0);
  EXPECT_TRUE(SendKey(Key::Right));
  EXPECT_EQ(view.ScrollX(), 80);
  EXPECT_TRUE(SendKey(Key::Left));
  EXPECT_EQ(view.ScrollX(), 40);
  // The bottom bar: its thumb dragged to the end reaches the last column.
  RecordingCanvas canvas = Paint();
  const auto thumbs = canvas.OfKind(OpKind::FillRoundRect);
  ASSERT_EQ(thumbs.size(), 2u);
  const Rect hThumb = thumbs[1].rect;
  EXPECT_EQ(hThumb.y, 14 + 288 + 1);
  EXPECT_TRUE(Send(Make(EventType::ButtonDown, hThumb.x + 2, hThumb.y + 2)));
  EXPECT_TRUE(view.IsThumbDragging());
  Send(Make(EventType::MouseMove, 5000, hThumb.y + 2));
  Send(Make(EventType::ButtonUp, 5000, hThumb.y + 2));
  EXPECT_EQ(view.ScrollX(), 1587 - 260);
  EXPECT_EQ(view.ScrollOffset(), 0);
}

TEST_F(ViewFixture, CtrlWheelZoomsAroundThePointer) {
  Open(1, Lx::Pdf::kA4Portrait);
  view.SetZoom(Lx::ZoomMode::Percent, 100);
  Paint();
  DragPage(250, 100);
  const Lx::Point pointer{80, 200};
  auto pointUnder = [&] {
    const Rect page = view.PageRect();
    return std::pair<double, double>{double(pointer.x - page.x) / page.width,
                                     double(pointer.y - page.y) / page.height};
  };
  const auto before = pointUnder();
  Event wheel = Make(EventType::Wheel, pointer.x, pointer.y);
  wheel.wheel = 1;
  wheel.modifiers = Lx::Mod::Control;
  EXPECT_TRUE(Send(wheel));
  EXPECT_EQ(view.ZoomPercent(), 125);
  const auto after = pointUnder();
  EXPECT_NEAR(after.first, before.first, 1.5 / view.PageRect().width);
  EXPECT_NEAR(after.second, before.second, 1.5 / view.PageRect().height);
  wheel.wheel = -1;
  EXPECT_TRUE(Send(wheel));
  EXPECT_EQ(view.ZoomPercent(), 100);
}

// HiDPI: pages are rendered for the device pixels and drawn at logical size.
TEST_F(ViewFixture, RendersAtTheCanvasScale) {
  Open(1, Lx::Pdf::kA4Portrait);
  const std::pair<Lx::ZoomMode, int32_t> zooms[] = {{Lx::ZoomMode::FitWidth, 0},
                                                    {Lx::ZoomMode::Percent, 100}};
  const int32_t widths[][2] = {{256, 528}, {800, 1584}};  // at scale 1 and 2: 260 / 520, 794 / 1588
  for (int z = 0; z < 2; ++z) {
    view.SetZoom(zooms[z].first, zooms[z].second);
    for (int scale = 1; scale <= 2; ++scale) {
      RecordingCanvas canvas({800, 600});
      canvas.deviceScale = scale;
      view.Paint(canvas);
      EXPECT_EQ(doc->renders.back().second, widths[z][scale - 1]) << z << " " << scale;
      const auto images = canvas.OfKind(OpKind::DrawImageRGBA);
      ASSERT_EQ(images.size(), 1u);
      EXPECT_EQ(images[0].rect.width, z == 0 ? 260 : 794);
    }
  }
}

TEST(ViewInWindow, FocusRing) {
  Lx::CWindow window;
  CPdfView* view = Lx::AddPdfView(window, kViewRect);
  auto rings = [&] {
    RecordingCanvas canvas;
    view->Paint(canvas);
    size_t n = 0;
    for (const auto& op : canvas.OfKind(OpKind::DrawRoundRect)) n += op.color == Lx::Color{0, 120, 215, 255};
    return n;
  };
  EXPECT_EQ(rings(), 0u);
  window.FocusControl(view);
  EXPECT_TRUE(view->IsFocused());
  EXPECT_EQ(rings(), 1u);
  window.FocusControl(nullptr);
  EXPECT_EQ(rings(), 0u);
}

TEST_F(ViewFixture, CacheServesReturnsAndNeighboursArePrefetched) {
  Open(12);
  Paint();
  // The next page, and this page at the zoom steps below and above.
  using Asked = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(doc->prefetches, (Asked{{0, 192}, {1, 256}, {0, 400}}));
  view.GoToPage(1);
  Paint();
  // Page 0 is cached already: only page 2 is asked for beside page 1.
  EXPECT_EQ(Asked(doc->prefetches.begin() + 3, doc->prefetches.end()), (Asked{{1, 192}, {2, 256}, {1, 400}}));
  view.GoToPage(0);
  Paint();
  view.SetZoom(Lx::ZoomMode::Percent, 50);
  Paint();
  view.SetZoom(Lx::ZoomMode::FitWidth);
  Paint();
  EXPECT_EQ(doc->renders, (std::vector<std::pair<int32_t, int32_t>>{{0, 256}, {1, 256}, {0, 400}}));
  // Eight images are kept: after ten more pages the first is rendered again.
  for (int32_t page = 2; page < 12; ++page) {
    view.GoToPage(page);
    Paint();
  }
  const size_t renders = doc->renders.size();
  view.GoToPage(11);
  view.GoToPage(5);
  Paint();
  EXPECT_EQ(doc->renders.size(), renders);
  view.GoToPage(0);
  Paint();
  EXPECT_EQ(doc->renders.size(), renders + 1);
}

// A page whose number is being typed is rendered ahead at the width it
// will be shown at; one at hand, or outside the document, is not asked for.
TEST_F(ViewFixture, APageAboutToBeShownIsRenderedAhead) {
  Open(12);
  Paint();
  doc->prefetches.clear();
  view.PrefetchPage(9);
  view.PrefetchPage(0);   // shown and cached
  view.PrefetchPage(12);  // no such page
  EXPECT_EQ(doc->prefetches, (std::vector<std::pair<int32_t, int32_t>>{{9, 256}}));
}

// A document rendering in the background is not waited for while an image
// of the page at another width can stand in: the view draws it scaled,
// asks its owner to poll, and shows the sharp page once it is ready.
TEST_F(ViewFixture, AZoomStepShowsTheImageAtHandUntilTheSharpOneIsReady) {
  Open(3);
  doc->background = true;
  doc->ready.insert({0, 256});
  int pendingCalls = 0;
  view.OnRenderPending([&] { ++pendingCalls; });
  Paint();
  view.SetZoom(Lx::ZoomMode::Percent, 50);
  const int32_t sharp = view.WantedRenderWidth();
  ASSERT_NE(sharp, 256);
  RecordingCanvas soft = Paint();
  ASSERT_EQ(soft.OfKind(OpKind::DrawImageRGBA).size(), 1u);
  EXPECT_EQ(soft.OfKind(OpKind::DrawImageRGBA)[0].imageWidth, 256);  // the old image, scaled
  EXPECT_EQ(soft.OfKind(OpKind::DrawImageRGBA)[0].rect.width, view.PageRect().width);
  EXPECT_EQ(doc->requests.back(), (std::pair<int32_t, int32_t>{0, sharp}));
  EXPECT_EQ(doc->renders.size(), 1u) << "nothing waited for";
  EXPECT_GE(pendingCalls, 1);
  EXPECT_TRUE(view.PollRender());  // still being made
  doc->ready.insert({0, sharp});
  EXPECT_FALSE(view.PollRender());
  RecordingCanvas crisp = Paint();
  EXPECT_EQ(crisp.OfKind(OpKind::DrawImageRGBA)[0].imageWidth, sharp);
  EXPECT_EQ(doc->renders.back(), (std::pair<int32_t, int32_t>{0, sharp}));
}

// After a jump there is nothing of the page at hand: a page shown wide gets a
// quarter-width render first; an ordinary one is simply waited for.
TEST_F(ViewFixture, AJumpShowsASmallerRenderFirstOnlyForAWidePage) {
  for (const bool wide : {false, true}) {
    view.SetRect(wide ? Rect{0, 0, 1600, 900} : kViewRect);
    Open(12);
    doc->background = true;
    doc->readyUpTo = 400;
    Paint();
    view.GoToPage(7);
    const int32_t sharp = view.WantedRenderWidth();
    RecordingCanvas canvas = Paint();
    const auto images = canvas.OfKind(OpKind::DrawImageRGBA);
    ASSERT_EQ(images.size(), 1u) << wide;
    if (!wide) {
      EXPECT_EQ(images[0].imageWidth, sharp);
      EXPECT_EQ(doc->waits, 0);
      continue;
    }
    EXPECT_GT(sharp, 1280);
    EXPECT_EQ(images[0].imageWidth, Lx::PageGeometry::RenderWidth(sharp / 4));
    EXPECT_GE(doc->waits, 1);  // a frame for the sharp one first
    EXPECT_TRUE(view.PollRender());
    doc->ready.insert({7, sharp});
    EXPECT_FALSE(view.PollRender());
    EXPECT_EQ(Paint().OfKind(OpKind::DrawImageRGBA)[0].imageWidth, sharp);
  }
}

// Drawing a rectangle on the page: the pointer's pixels become points of the
// page as shown, whatever the zoom, the scroll and the page's turn.
struct RectangleFixture : ViewFixture {
  std::optional<Lx::PageGeometry::PointRect> result;
  int ended = 0;
  bool Begin(std::optional<Lx::PageGeometry::PointRect> offered = {}) {
    return view.BeginRectangle(
        [this](std::optional<Lx::PageGeometry::PointRect> r) {
          result = r;
          ++ended;
        },
        offered);
  }
  void Drag(Lx::Point from, Lx::Point to) {
    Send(Make(EventType::ButtonDown, from.x, from.y));
    Send(Make(EventType::MouseMove, (from.x + to.x) / 2, (from.y + to.y) / 2));
    Send(Make(EventType::MouseMove, to.x, to.y));
    Send(Make(EventType::ButtonUp, to.x, to.y));
  }
  static void ExpectNear(const Lx::PageGeometry::PointRect& got, const Lx::PageGeometry::PointRect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01);
    EXPECT_NEAR(got.y, want.y, 0.01);
    EXPECT_NEAR(got.width, want.width, 0.01);
    EXPECT_NEAR(got.height, want.height, 0.01);
  }
};

TEST_F(RectangleFixture, ZoomedAndScrolledPixelsBecomePagePoints) {
  view.SetZoom(Lx::ZoomMode::Percent, 200);   // 1587 x 2244 pixels for 595.276 x 841.89 points
  Open(1, Lx::Pdf::kA4Portrait);              // at the top left
  for (int i = 0; i < 3; ++i) SendWheel(-1);  // 120 pixels down
  Event sideways = Make(EventType::Wheel, 100, 100);
  sideways.wheel = -1;
  sideways.modifiers = Lx::Mod::Shift;
  Send(sideways);  // 40 pixels right
  Paint();
  ASSERT_EQ(view.PageRect(), (Rect{14 - 40, 14 - 120, 1587, 2244}));
  ASSERT_TRUE(Begin());
  Drag({50, 60}, {150, 200});  // page pixels (76, 166) to (176, 306)
  ASSERT_EQ(ended, 1);
  ASSERT_TRUE(result.has_value());
  // x 76 and width 100 pixels at 595.276 / 1587 points each; y from the
  // bottom, 2244 - 306 pixels, and height 140, at 841.89 / 2244.
  ExpectNear(*result, {28.507, 727.087, 37.510, 52.524});
  EXPECT_FALSE(view.IsDrawingRectangle());
}

TEST_F(RectangleFixture, ATurnedPageIsMeasuredAsShown) {
  // A page shown in landscape (A4 with /Rotate 90): the size pdfinfo gives
  // is the turned one, and so are the points.
  Open(1, 1 / Lx::Pdf::kA4Portrait, {841.89, 595.276});
  Paint();
  ASSERT_EQ(view.PageRect(), (Rect{14, 14, 260, 184}));
  ASSERT_TRUE(Begin());
  Drag({124, 94}, {24, 34});  // dragged up and left: page pixels (10, 20) to (110, 80)
  ASSERT_TRUE(result.has_value());
  ExpectNear(*result,
             {10 * 841.89 / 260, (184 - 80) * 595.276 / 184, 100 * 841.89 / 260, 60 * 595.276 / 184});
}

TEST_F(RectangleFixture, EscapeSlipsOfferedRectangleAndUnknownSizes) {
  Open(2, Lx::Pdf::kA4Portrait);
  Paint();
  const int32_t scroll = view.ScrollOffset();
  ASSERT_TRUE(Begin());
  Drag({100, 100}, {102, 140});  // 2 pixels wide: a slip, the drawing goes on
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(view.IsDrawingRectangle());
  EXPECT_EQ(view.ScrollOffset(), scroll);  // the press did not drag the page
  // Beside the page (a page shown whole leaves room) nothing starts either.
  view.SetZoom(Lx::ZoomMode::FitPage);
  Paint();
  const Rect whole = view.PageRect();
  ASSERT_GT(whole.x, kPageArea.x);
  EXPECT_TRUE(Send(Make(EventType::ButtonDown, kPageArea.x + 2, 100)));
  EXPECT_FALSE(view.IsPanDragging());
  Send(Make(EventType::MouseMove, whole.x + 50, 150));
  EXPECT_EQ(view.ShownRectangle(), Rect{});
  Send(Make(EventType::ButtonUp, whole.x + 50, 150));
  EXPECT_EQ(ended, 0);
  view.SetZoom(Lx::ZoomMode::FitWidth);
  Paint();
  // While the button is held the rectangle is painted.
  Send(Make(EventType::ButtonDown, 40, 50));
  Send(Make(EventType::MouseMove, 90, 120));
  EXPECT_EQ(view.ShownRectangle(), (Rect{40, 50, 50, 70}));
  bool painted = false;
  for (const auto& op : Paint().OfKind(OpKind::DrawRect)) painted |= op.rect == Rect{40, 50, 50, 70};
  EXPECT_TRUE(painted);
  EXPECT_TRUE(SendKey(Key::Escape));
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(view.ShownRectangle(), Rect{});
  Send(Make(EventType::ButtonUp, 90, 120));

  // An offered rectangle is shown where its points are and Enter takes it.
  const Lx::PageGeometry::PointRect offered{50, 40, 160, 55};
  ASSERT_TRUE(Begin(offered));
  const Rect page = view.PageRect();
  EXPECT_EQ(view.ShownRectangle(),
            Lx::PageGeometry::PointsToPixels(page, Lx::Pdf::kA4Width,
                                             Lx::Pdf::kA4Width * Lx::Pdf::kA4Portrait, offered));
  EXPECT_TRUE(SendKey(Key::Enter));
  ASSERT_EQ(ended, 2);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, offered);

  // Another document ends the drawing as cancelled.
  ASSERT_TRUE(Begin());
  Open(1);
  EXPECT_EQ(ended, 3);
  EXPECT_FALSE(result.has_value());
  // Without the page's size in points nothing starts.
  doc->reportSizes = false;
  EXPECT_FALSE(Begin());
  EXPECT_FALSE(view.IsDrawingRectangle());
}

}  // namespace

// The page tells a screen reader its text, asked once per page, and which
// page it is; a new document starts afresh.
TEST_F(ViewFixture, AccessibleTextOfTheShownPageIsAskedOnce) {
  Open(3);
  FakeDocument* fake = doc;
  EXPECT_EQ(view.AccessibleText(), "texto de la página 1");
  EXPECT_EQ(view.AccessibleText(), "texto de la página 1");
  view.GoToPage(2);
  EXPECT_EQ(view.AccessibleText(), "texto de la página 3");
  view.GoToPage(0);
  EXPECT_EQ(view.AccessibleText(), "texto de la página 1");
  EXPECT_EQ(fake->textCalls, (std::vector<int32_t>{0, 2}));
  const Lx::AccessibleInfo info = view.Describe();
  EXPECT_EQ(info.role, Lx::AccessibleRole::DocumentPage);
  EXPECT_EQ(info.description, "Página 1 de 3");
  Open(2);
  EXPECT_EQ(view.AccessibleText(), "texto de la página 1");
  EXPECT_EQ(doc->textCalls, (std::vector<int32_t>{0}));
}

// The rectangle without a mouse: the arrows place and move it by 10 points,
// Shift and the arrows resize it, it stays on the page, Enter takes it.
TEST_F(RectangleFixture, ArrowKeysDrawTheRectangle) {
  Open(1, Lx::Pdf::kA4Portrait);
  Paint();
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(SendKey(Key::Enter)) << "nothing to take yet";
  ASSERT_TRUE(SendKey(Key::Right));  // appears at the lower left: 50, 50, 200 x 70
  EXPECT_NE(view.ShownRectangle(), (Rect{}));
  ASSERT_TRUE(SendKey(Key::Right));
  ASSERT_TRUE(SendKey(Key::Up));
  Event grow = Make(EventType::KeyDown);
  grow.key = static_cast<uint16_t>(Key::Right);
  grow.modifiers = Lx::Mod::Shift;
  ASSERT_TRUE(Send(grow));
  grow.key = static_cast<uint16_t>(Key::Down);
  ASSERT_TRUE(Send(grow));
  for (int i = 0; i < 10; ++i) SendKey(Key::Left);  // stops at the left edge
  ASSERT_TRUE(SendKey(Key::Enter));
  ASSERT_EQ(ended, 1);
  ASSERT_TRUE(result.has_value());
  ExpectNear(*result, {0, 60, 210, 60});
}
