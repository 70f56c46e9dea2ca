#pragma once
// The tower device the user chose, which becomes port 1 of the link test. For one run the option
// `--tower DEVICE` wins, then the environment variable KELVARO_TOWER, then the choice stored in the
// user's configuration folder by the window's tower dialog. A relative path is taken from the
// current folder.

#include <QString>
#include <QStringList>

// The device named by `--tower DEVICE` or `--tower=DEVICE` among the arguments, else "".
QString TowerOption(const QStringList& arguments);
// The device named for this run by the option or the environment, else "".
QString NamedTowerDevice(const QStringList& arguments);
// The chosen device for this run ("" when none was chosen anywhere).
QString ChosenTowerDevice(const QStringList& arguments);
// The choice stored between runs.
QString StoredTowerDevice();
void StoreTowerDevice(const QString& device);
