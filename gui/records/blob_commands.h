#pragma once
// The main window's blob commands of the Data Service menu: one long value saved from a row
// into a file, a file loaded into a long column of the rows a condition selects, and one long
// value viewed in the program that the desktop associates with its type. Each shows its dialog
// modally over the program's frame and hands the transfer to the engine as one call.

namespace tarnwick {

class ProgramContext;

void doSaveBlobToFile(ProgramContext& context);
void doLoadBlobFromFile(ProgramContext& context);
void ShowBlobViewer(ProgramContext& context);

}  // namespace tarnwick
