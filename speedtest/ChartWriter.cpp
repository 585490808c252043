/*
 * Draws benchmark summaries into PNG images with Qt Charts. StartImage paints a header with the
 * title, the machine and the legend above a grid of equal panels. Each panel's chart is built by
 * BarChart or NewChart and then drawn into its grid cell by RenderPanel, which also disposes of
 * the chart. DrawStageCharts gives each record count a row of stage and memory bars.
 * DrawPerRowCharts draws one row of line charts, plotting nanoseconds per row against record
 * count.
 */
#include "speedtest/ChartWriter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "speedtest/Contenders.h"

namespace speedtest {
namespace {

// Every panel is 340 x 300 pixels and the header band is 86 pixels high. An image of C columns and
// R rows is therefore 340C x (86 + 300R); 6 columns and 2 rows give 2040 x 686.
constexpr int PanelWidth = 340;
constexpr int PanelHeight = 300;
constexpr int HeaderHeight = 86;

QString ToQString(std::string_view Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// Each contender keeps its colour in every chart.
QColor ColourOf(const std::string& Name) {
  static const std::vector<QColor> Palette{QColor(0xd6, 0x27, 0x28), QColor(0xff, 0x7f, 0x0e),
                                          QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c),
                                          QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                          QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f)};
  // A contender's colour comes from its position in AllContenders, wrapping after eight, so the
  // ninth shares the first's colour. A name not found there gets the last colour.
  const std::span<const Contender> Known = AllContenders();
  for (std::size_t Index = 0; Index < Known.size(); ++Index)
    if (Known[Index].Name == Name)
      return Palette[Index % Palette.size()];
  return Palette.back();
}

// The contenders with figures in any summary, in order of first appearance.
std::vector<const ContenderSummary*> Legend(std::span<const CountSummary> Summaries) {
  // Holds pointers into Summaries, valid only while the caller's summaries live. A contender with
  // no runs in a count is skipped there, and the first label seen for a name is the one shown.
  std::vector<const ContenderSummary*> Seen;
  for (const CountSummary& Summary : Summaries)
    for (const ContenderSummary& Line : Summary.Contenders)
      if (Line.Runs > 0 && std::none_of(Seen.begin(), Seen.end(),
                       [&](const ContenderSummary* Each) { return Each->Name == Line.Name; }))
        Seen.push_back(&Line);
  return Seen;
}

// An image with a title, the machine and date, and the contenders' colours
// above a grid of Columns x Rows panels.
QImage StartImage(int Columns, int Rows, const QString& Title, const MachineInfo& Machine,
                  std::span<const CountSummary> Summaries) {
  QImage Image(Columns * PanelWidth, HeaderHeight + Rows * PanelHeight, QImage::Format_ARGB32);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  QFont TitleFont = Painter.font();
  TitleFont.setPixelSize(18);
  TitleFont.setBold(true);
  Painter.setFont(TitleFont);
  Painter.drawText(QRect(12, 6, Image.width() - 24, 24), Qt::AlignLeft | Qt::AlignVCenter, Title);
  QFont Small = Painter.font();
  Small.setPixelSize(12);
  Small.setBold(false);
  Painter.setFont(Small);
  Painter.drawText(QRect(12, 32, Image.width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   ToQString(Machine.Machine) + QStringLiteral(" — ") + ToQString(Machine.Date));
  // Legend entries run along one line. Each takes a 14-pixel swatch, 20 pixels to its label, the
  // label's width and a 24-pixel gap, so entries past the image's width do not appear.
  int X = 12;
  for (const ContenderSummary* Line : Legend(Summaries)) {
    Painter.fillRect(QRect(X, 60, 14, 14), ColourOf(Line->Name));
    const QString Label = ToQString(Line->Label);
    Painter.drawText(QRect(X + 20, 57, 400, 20), Qt::AlignLeft | Qt::AlignVCenter, Label);
    X += 20 + Painter.fontMetrics().horizontalAdvance(Label) + 24;
  }
  return Image;
}

void RenderPanel(QImage& Image, QChart* Chart, int Column, int Row) {
  // Scene is declared before Painter, so the painter is destroyed first and its painting ends
  // before the scene, and the chart it owns, go at the end of the call.
  QGraphicsScene Scene;
  Scene.addItem(Chart);  // the scene owns the chart from here on
  Chart->setAnimationOptions(QChart::NoAnimation);
  Chart->legend()->hide();
  Chart->setGeometry(0, 0, PanelWidth, PanelHeight);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  // Maps the chart's own 340 x 300 area onto the cell at (Column, Row) below the header.
  Scene.render(&Painter,
               QRectF(Column * PanelWidth, HeaderHeight + Row * PanelHeight, PanelWidth, PanelHeight),
               QRectF(0, 0, PanelWidth, PanelHeight));
}

QChart* NewChart(const QString& Title) {
  // Returned unowned; it must reach RenderPanel, whose scene takes ownership of it and deletes it.
  auto* Chart = new QChart;
  QFont Font = Chart->titleFont();
  Font.setPixelSize(13);
  Font.setBold(true);
  Chart->setTitleFont(Font);
  Chart->setTitle(Title);
  Chart->setMargins(QMargins(4, 4, 4, 4));
  return Chart;
}

// A bar per contender with its figure written above it.
QChart* BarChart(const QString& Title, const QString& Unit, const CountSummary& Summary,
                 const std::function<std::optional<double>(const ContenderSummary&)>& Figure) {
  QChart* Chart = NewChart(Title);
  // The series, its bar sets and the axes are handed to the chart, which deletes them along with
  // itself.
  auto* Series = new QBarSeries;
  double Highest = 0.0;
  for (const ContenderSummary& Line : Summary.Contenders) {
    const std::optional<double> Measured = Figure(Line);
    if (!Measured)
      continue;  // a contender that failed leaves no empty gap
    const double Value = *Measured;
    auto* Set = new QBarSet(ToQString(Line.Label));
    *Set << Value;
    Set->setColor(ColourOf(Line.Name));
    Set->setBorderColor(ColourOf(Line.Name));
    Set->setLabelColor(Qt::black);
    Series->append(Set);
    Highest = std::max(Highest, Value);
  }
  Series->setLabelsVisible(true);
  Series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  // Label precision rises from 3 to 4 once the highest bar reaches 100.
  Series->setLabelsPrecision(Highest >= 100.0 ? 4 : 3);
  Series->setBarWidth(0.9);
  Chart->addSeries(Series);

  auto* Categories = new QBarCategoryAxis;
  // A single empty category puts all the bars side by side in one group, with no category label
  // beneath them.
  Categories->append(QString());
  Categories->setGridLineVisible(false);
  Categories->setLabelsVisible(false);
  Chart->addAxis(Categories, Qt::AlignBottom);
  Series->attachAxis(Categories);
  auto* Values = new QValueAxis;
  // The 15% headroom leaves room for the labels above the tallest bar. With no bars, Highest stays
  // 0 and the axis runs from 0 to 1; applyNiceNumbers may then widen the range further.
  Values->setRange(0.0, Highest > 0.0 ? Highest * 1.15 : 1.0);
  Values->applyNiceNumbers();
  Values->setTitleText(Unit);
  Values->setLabelFormat(QStringLiteral("%g"));
  Chart->addAxis(Values, Qt::AlignLeft);
  Series->attachAxis(Values);
  return Chart;
}

void Save(const QImage& Image, const std::filesystem::path& File) {
  // A failed write throws instead of leaving a missing chart unnoticed.
  if (!Image.save(QString::fromStdString(File.string()), "PNG"))
    throw std::runtime_error("cannot write the chart " + File.string());
}

QString CountsText(std::span<const CountSummary> Summaries) {
  QStringList Counts;
  for (const CountSummary& Summary : Summaries)
    Counts << ToQString(FormatCount(Summary.Records));
  return Counts.join(QStringLiteral(", "));
}

}  // namespace

void DrawStageCharts(const std::filesystem::path& File, std::span<const CountSummary> Summaries,
                     int Runs, const MachineInfo& Machine) {
  // One column per stage plus one for peak memory, with one row per record count.
  constexpr int Columns = static_cast<int>(StageCount) + 1;
  QImage Image = StartImage(
      Columns, static_cast<int>(Summaries.size()),
      QStringLiteral("speedtest: median milliseconds per stage (%1 runs each), lower is better")
          .arg(Runs),
      Machine, Summaries);
  for (std::size_t Row = 0; Row < Summaries.size(); ++Row) {
    const CountSummary& Summary = Summaries[Row];
    const QString Records = ToQString(FormatCount(Summary.Records)) + QStringLiteral(" records");
    for (Stage S : AllStages) {
      QChart* Chart = BarChart(ToQString(StageName(S)) + QStringLiteral(" — ") + Records,
                               QStringLiteral("ms"), Summary,
                               [S](const ContenderSummary& Line) { return Line[S].MedianMilliseconds; });
      // A stage's column is its enumerator's value, so the stages must be numbered from 0 in
      // column order. Memory takes the last column.
      RenderPanel(Image, Chart, static_cast<int>(S), static_cast<int>(Row));
    }
    QChart* Memory = BarChart(QStringLiteral("peak memory — ") + Records, QStringLiteral("MiB"),
                              Summary, [](const ContenderSummary& Line) -> std::optional<double> {
                                if (!Line.PeakKibibytes)
                                  return std::nullopt;
                                // Converts KiB to MiB, so 51200 becomes 50; a contender with no
                                // peak figure gets no bar.
                                return static_cast<double>(*Line.PeakKibibytes) / 1024.0;
                              });
    RenderPanel(Image, Memory, Columns - 1, static_cast<int>(Row));
  }
  Save(Image, File);
}

void DrawPerRowCharts(const std::filesystem::path& File, std::span<const CountSummary> Summaries,
                      int Runs, const MachineInfo& Machine) {
  constexpr std::array<Stage, 4> PerRowStages{Stage::Fill, Stage::Forward, Stage::Backward,
                                              Stage::Total};
  QImage Image = StartImage(
      static_cast<int>(PerRowStages.size()), 1,
      QStringLiteral("speedtest: nanoseconds per row against records (%1; median of %2 runs)")
          .arg(CountsText(Summaries))
          .arg(Runs),
      Machine, Summaries);
  // Calling front() requires at least one summary.
  std::int64_t Fewest = Summaries.front().Records;
  std::int64_t Most = Fewest;
  for (const CountSummary& Summary : Summaries) {
    Fewest = std::min(Fewest, Summary.Records);
    Most = std::max(Most, Summary.Records);
  }

  for (std::size_t Column = 0; Column < PerRowStages.size(); ++Column) {
    const Stage S = PerRowStages[Column];
    QChart* Chart = NewChart(ToQString(StageName(S)));
    auto* Counts = new QLogValueAxis;
    Counts->setBase(10.0);
    // Halving the fewest and doubling the most keeps the end points off the axis edges: counts of
    // 1000 to 100000 give a range of 500 to 200000.
    Counts->setRange(static_cast<double>(Fewest) / 2.0, static_cast<double>(Most) * 2.0);
    Counts->setLabelFormat(QStringLiteral("%.0f"));
    Counts->setTitleText(QStringLiteral("records"));
    Counts->setMinorTickCount(-1);
    Chart->addAxis(Counts, Qt::AlignBottom);
    auto* Nanoseconds = new QValueAxis;
    Nanoseconds->setTitleText(QStringLiteral("ns per row"));
    Nanoseconds->setLabelFormat(QStringLiteral("%.0f"));
    Chart->addAxis(Nanoseconds, Qt::AlignLeft);

    double Highest = 0.0;
    // Every contender in the legend gets a line, in legend order, so each line's colour matches
    // the header.
    for (const ContenderSummary* Contender : Legend(Summaries)) {
      auto* Line = new QLineSeries;
      Line->setName(ToQString(Contender->Label));
      QPen Pen(ColourOf(Contender->Name));
      Pen.setWidth(2);
      Line->setPen(Pen);
      Line->setPointsVisible(true);
      for (const CountSummary& Summary : Summaries)
        for (const ContenderSummary& Each : Summary.Contenders)
          if (Each.Name == Contender->Name && Each[S].NanosecondsPerRow) {
            Line->append(static_cast<double>(Summary.Records), *Each[S].NanosecondsPerRow);
            Highest = std::max(Highest, *Each[S].NanosecondsPerRow);
          }
      Chart->addSeries(Line);
      Line->attachAxis(Counts);
      Line->attachAxis(Nanoseconds);
    }
    // Set only after all lines are added, so the axis covers the highest point of any contender
    // plus 10%.
    Nanoseconds->setRange(0.0, Highest > 0.0 ? Highest * 1.1 : 1.0);
    Nanoseconds->applyNiceNumbers();
    RenderPanel(Image, Chart, static_cast<int>(Column), 0);
  }
  Save(Image, File);
}

}  // namespace speedtest
