// A bare Qt window for start-up comparisons: the main window's client size,
// caption and Chinese texts in plain labels and buttons, nothing else. The
// texts are drawn in the window's fonts (its font list, the two bold labels),
// so both programs load the same font files and the comparison shows what the
// window itself costs. The start-up benchmark measures the real program
// against it.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "legacyfont.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("基于tcp的简单客户/服务器程序－客户端"));
    window.move(194, 111);
    window.resize(422, 369);
    window.setFont(LegacyFont::MsSansSerif(11));
    const struct {
        const char16_t *text;
        int left, top;
        int boldHeight;  // 0: the window's font
    } labels[] = {{u"客户端", 140, 8, 13},
                  {u"主机", 9, 45, 0},
                  {u"端口", 165, 45, 0},
                  {u"可选命令：", 9, 136, 0},
                  {u"与服务器通信", 8, 108, 11}};
    for (const auto &label : labels) {
        auto *shown = new QLabel(QString::fromUtf16(label.text), &window);
        shown->move(label.left, label.top);
        if (label.boldHeight > 0) shown->setFont(LegacyFont::MsSansSerif(label.boldHeight, true));
    }
    const struct {
        const char16_t *text;
        int left, top;
    } buttons[] = {
        {u"连接", 82, 69}, {u"断开", 160, 69}, {u"发送命令", 157, 150}, {u"退出", 338, 328}};
    for (const auto &button : buttons)
        (new QPushButton(QString::fromUtf16(button.text), &window))
            ->setGeometry(button.left, button.top, 75, 25);
    window.show();
    return app.exec();
}
