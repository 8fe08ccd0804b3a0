#include <QApplication>
#include <QMessageBox>

#include <ProgramFile.h>
#include <Services.h>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, QStringLiteral("KQ-7400"),
                             QStringLiteral("KQ-7400 Annunciator"));
    return 0;
}
