#pragma once
// How kelvaro-cli speaks: results on standard output, every message one line on standard error
// behind the program's name, counts in words.

#include <QIODevice>
#include <QString>

// A message as one line on standard error, "kelvaro-cli: MESSAGE"; its lines run on in one.
void Say(const QString& text);
// One line of a result on standard output.
void Print(const QString& line);
// "1 block", "2 blocks", "0 entries".
QString Counted(qsizetype count, const char* one, const char* many);

// What a command below the command line writes to its error stream, said line by line as Say
// says it.
class TMessageLines : public QIODevice {
 public:
  TMessageLines();
  ~TMessageLines() override;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  QByteArray Open;  // the unfinished line
};
