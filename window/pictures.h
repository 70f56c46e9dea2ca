#pragma once
// The window's small pictures, drawn by the program itself so that it carries no image files.

#include <QIcon>
#include <QPixmap>

QIcon LampPicture();          // SpeedButtonInit: the link test
QIcon ComputerPicture();      // SpeedButtonPoll: polling the brick
QPixmap PencilPicture();      // Image1, beside "User defined strings"
QIcon KelvaroIcon();          // the window icon: a brick with its infrared beam
