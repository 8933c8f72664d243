// Reading from media with preview: the read dialogs' preview button asks to
// browse the machine data of one kind on a device. The pattern being edited
// is saved into the preview work file with the editor state around it, the
// pattern numbers of that kind on the device become the preview list, and
// the requested number is read as the shown pattern; the preview bar then
// steps through the list (next, previous), keeps the shown pattern (open),
// or brings the saved pattern back exactly as it was (back).
#pragma once

#include <string>
#include <vector>

namespace sq5 {

// The preview request of a read dialog: the kind's short name and the file
// name (the typed number, a dot and the kind's extension).
void SetPreviewRequest(const std::string& kindName, const std::string& fileName);

// The pattern number a file name gives for the kind of the preview request
// on `medium` (0 when it is no file of that kind).
int PreviewNumberOfName(const std::string& name, const std::string& kindName, int medium);
// Fills the preview list: the slots in use of a ROM image, or the numbers of
// the kind's files in the folder of g_DataFilePath, ascending. 0 done, 1
// nothing to list (message shown), -1 no memory.
int BuildPreviewList();

// The list and its cursor.
int HasPrevPreview();
int HasNextPreview();
int CurrentPreviewNumber();
int NextPreviewNumber();  // -1 at the end, the cursor stays
int PrevPreviewNumber();  // -1 at the start, the cursor stays
int FindPreviewIndex(int number);
void ClearPreviewList();

// Builds the current file of pattern `number` of the preview request's
// kind; 0 when set.
int BuildPreviewPath(int number);

// Saves the pattern being edited (into the preview work file) and the
// editor state around it; 0 done, 1 failed (message shown).
int StashDocumentForPreview();
// Puts the saved editor state back (the document itself is reopened from
// the work file by the caller first).
void RestoreEditorStateAfterPreview();
void DestroyPreviewSnapshot();
bool PreviewTempFileMissing();
void DeletePreviewTempFile();

// Results of ReadFromMedia.
enum MediaReadResult : int {
  kMediaPreviewShown = 0,
  kMediaRestored = 1,     // nothing shown, the pattern was brought back
  kMediaAbandoned = 2,    // the preview could not be set up
  kMediaDeclined = 3,     // the user declined to start from the first number
};
int ReadFromMedia();

}  // namespace sq5
