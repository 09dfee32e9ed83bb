// A stand-in for the Crystal active-data library, loaded by the binding's tests. Its report
// entry writes the paths it was given into the report file and returns the designer flag, so
// that a test chooses the entry's result.

#include <cstdint>
#include <fstream>

#ifndef CRYSTAL_STUB_WITHOUT_ENTRY
extern "C" __attribute__((visibility("default"))) int32_t CreateReportOnRuntimeDS(void* recordset,
                                                                                  const char* reportFile,
                                                                                  const char* fieldFile,
                                                                                  int32_t overwrite, int32_t designer) {
    std::ofstream(reportFile) << (recordset ? "recordset" : "none") << "|" << fieldFile << "|" << overwrite;
    return designer;
}
#else
extern "C" __attribute__((visibility("default"))) int32_t SomethingElse() { return 0; }
#endif
