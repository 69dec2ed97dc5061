// The yardstick for the program's own cost: an empty Qt 6 window, shown, with
// its event loop running and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("empty");
    window.resize(432, 483);
    window.show();
    return app.exec();
}
