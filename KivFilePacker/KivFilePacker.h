#pragma once

// KivFilePacker.so: turns file commands for a terminal's storages (load a local file,
// rename or delete a terminal file) into the XML command stream that the template
// service imports into a template's file operations.
//
// Texts passed in are zero-terminated UTF-8 (file names as Linux spells them); storage
// names are "sram", "flash" or "appcode", compared exactly, anything else meaning FLASH.
// The stream itself is Windows-1251 XML. The settings, the command list and the output
// text are process-wide and unguarded: call from one thread at a time.
// Progress and result lines go to the standard output in the terminal's encoding
// (code page 866 only for a console whose locale names it).

#if defined(KIVFILEPACKER_LIBRARY)
#  define KIVFILEPACKER_EXPORT __attribute__((visibility("default")))
#else
#  define KIVFILEPACKER_EXPORT
#endif

#ifdef __cplusplus
#  include <cstdint>
extern "C" {
#else
#  include <stdbool.h>
#  include <stdint.h>
#endif

// Starts a new list: no commands, packet size 200, output file "stream.xml",
// enumeration mode off, write-file flag on. The last output text stays.
KIVFILEPACKER_EXPORT bool ClearCommands(void);
KIVFILEPACKER_EXPORT bool SetCmdIdByEnum(void);
KIVFILEPACKER_EXPORT bool SetPacketsSize(int32_t p_PacketsSize);
// A null name restores "stream.xml".
KIVFILEPACKER_EXPORT bool SetOutputXmlStreamFile(const char *p_pFileName);

// Each returns false, adding nothing, when a name is null or empty.
KIVFILEPACKER_EXPORT bool SetCommandLoadFile(const char *p_pStorageTypeName, const char *p_pFileName);
KIVFILEPACKER_EXPORT bool SetCommandLoadFileById(const char *p_pStorageTypeName, int32_t p_ArrayId,
                                                 const char *p_pFileName);
KIVFILEPACKER_EXPORT bool SetCommandRenameFile(const char *p_pStorageTypeName, const char *p_pSourceFileName,
                                               const char *p_pDestinationFileName);
KIVFILEPACKER_EXPORT bool SetCommandDeleteFile(const char *p_pStorageTypeName, const char *p_pFileName);

// Packs the whole list; true when every command was packed. The flag decides, for this
// and later runs, whether the stream is also written to the output file.
KIVFILEPACKER_EXPORT bool ExecuteCommands(bool p_CreateOutputFile);

// The command-line form: options as a tool takes them, without the program's name.
// Returns 1 when the line is refused, 0 otherwise (also after the help text and after a
// failed run, which is only printed).
KIVFILEPACKER_EXPORT int Execute(const char *p_ppCommandLine, bool p_CreateOutputFile);

// The stream of the last successful run, zero-terminated; "" before the first one.
// The text belongs to the library: copy it, never free it. It stays valid until the
// next successful run.
KIVFILEPACKER_EXPORT const char *GetOutXml(void);

#ifdef __cplusplus
}
#endif
