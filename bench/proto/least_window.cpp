// The least a Qt Widgets window can do for the shown window's job: every
// 200 ms read the counters (/proc/net/dev, as the floor does), and repaint
// only the few texts that changed (six counters and two totals) in a window
// of the design's size. Its CPU beside nload's is the bound any design of the
// window over Qt Widgets on X meets.
//   least_window [--tray]   --tray: a tray tip of the totals as well (QSystemTrayIcon)
// Built by hand (not part of the project's build):
//   g++ -O2 -std=c++20 -fPIC bench/proto/least_window.cpp -o least_window \
//       $(pkg-config --cflags --libs Qt6Widgets)
#include <array>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kTexts = 8;

class Least final : public QWidget {
  public:
    Least() {
        setFixedSize(432, 483);
        for (int i = 0; i < kTexts; ++i) m_rects[i] = QRect(230, 150 + i * 18, 190, 18);
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start(200);
    }
    QSystemTrayIcon* tray = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        for (int i = 0; i < kTexts; ++i)
            if (event->region().intersects(m_rects[i]))
                p.drawStaticText(m_rects[i].topLeft(), m_texts[i]);
    }

  private:
    void Tick() {
        QFile f(QStringLiteral("/proc/net/dev"));
        if (!f.open(QIODevice::ReadOnly)) return;
        const QByteArray all = f.readAll();
        unsigned long long v[16] = {};
        const int at = all.indexOf("lo:");
        if (at >= 0)
            std::sscanf(
                all.constData() + at + 3,
                "%llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu",
                &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                &v[11], &v[12], &v[13], &v[14], &v[15]);
        const unsigned long long shown[kTexts] = {v[0], v[1], v[2], v[8], v[9], v[10], v[0], v[8]};
        for (int i = 0; i < kTexts; ++i) {
            const QString text = QString::number(shown[i]);
            if (text == m_texts[i].text()) continue;
            m_texts[i].setText(text);
            update(m_rects[i]);
        }
        if (tray)
            tray->setToolTip(
                QStringLiteral("Bytes received: %1 Bytes sent: %2").arg(v[0]).arg(v[8]));
    }

    QTimer m_timer;
    std::array<QRect, kTexts> m_rects;
    std::array<QStaticText, kTexts> m_texts;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Least window;
    QSystemTrayIcon icon;
    if (argc > 1 && std::strcmp(argv[1], "--tray") == 0) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkGreen);
        icon.setIcon(QIcon(pixmap));
        icon.show();
        window.tray = &icon;
    }
    window.show();
    return QApplication::exec();
}
