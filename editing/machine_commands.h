// Machine-control commands hang at one needle point of a sewing element or
// at the pattern itself. The commands of one point form a chain (doubly
// linked; only the head carries the owner and the needle index); the
// document's command list alone owns them. This module makes a command for
// the command tool in use, links, copies and deletes commands, says where a
// kind may not stand, keeps the marks (the lettered boxes the view draws)
// in their places, and backs up an element's commands around a
// regeneration of its needle points.
#pragma once

#include <vector>

#include "app/elements.h"

namespace sq5 {

// Mark geometry (view units): the head stands kMarkLeader from its needle
// point towards the edit area's centre, followers kMarkSpacing to the
// right of the one before; the box is the mark +- kMarkHalf.
inline constexpr int kMarkLeader = 40;
inline constexpr int kMarkSpacing = 15;
inline constexpr int kMarkHalf = 7;
// At most this many needle points of one element carry a chain (the
// stored count is one byte).
inline constexpr int kMaxChainsPerElement = 255;

// The command kind a command sub-tool (tool state 140) inserts; 0 for
// none. Sub-tool 118 gives 17 or 18 by g_KnifeKind.
int CommandKindOfSubTool(int subTool);

// A command of the current sub-tool with the current parameters, linked
// by g_CommandInsertPosition (3 after `afterCommand`; 0, 1, 2, 4 at the
// needle point of `element`, or the pattern level without a current
// element), marked and listed. Null when it cannot be made (no memory, or
// the element has no room for another chain).
CMachine* NewMachineCommand(CSewing* element, CMachine* afterCommand, int needleIndex);
// A new command with the kind and values of `source`, not linked nor
// listed; null without memory.
CMachine* NewCommandCopy(const CMachine& source);
// The mark of a just linked command; its followers restacked.
void PlaceNewCommandMark(CMachine* command);
void LinkCommandAfter(CMachine* command, CMachine* previous);
// The command becomes the head of the chain at needle point n; false when
// the element has no room for a new chain (nothing linked).
bool LinkCommandAtPoint(CMachine* command, CSewing* element, int n);
void LinkDocumentCommand(CMachine* command);

// The head of the chain at point n (element null: the pattern level).
CMachine* GetPointCommandList(CSewing* element, int n);
// The last command of `kind` in the chain (kind 0: its last command).
CMachine* FindCommandAtPoint(int kind, CSewing* element, int n);
// 1 when the chain holds a command of `kind` (0: any); with `command`
// given its own chain is searched.
int HasCommandKind(int kind, CSewing* element, int n, CMachine* command);
// The owner of the command's chain (null: pattern level) and its needle
// index (-1 at pattern level).
CSewing* GetCommandChainOwner(CMachine* command, int* needleIndex);
// Whether the current model takes a thread trim at a feed point.
bool TrimAtFeedAllowed();
// Non-zero when a command of `kind` may not stand at point n of element.
int IsKindRefusedAt(int kind, CSewing* element, int n);
int IsCommandRefusedAt(CMachine* command, CSewing* element, int n);
// Copies the chain from sourceHead to point n (in front of a chain there);
// commands that may not stand there go to *refused (after the user agreed,
// confirmation 142, or 146 when moving). 0 done or declined, 1 no memory.
int CopyCommandsToPoint(CMachine* sourceHead, CSewing* element, int n, CMachine** newHead,
                        std::vector<CMachine*>* refused);
// Recomputes every mark of the element's chains from their offsets.
void RestackElementCommandMarks(CSewing* element);
// Unlinks and deletes one command (message 81 when its owner does not
// list it as a head).
void DeleteMachineCommand(CMachine* command);
// Deletes the command and every command after it in its chain.
void DeleteCommandChain(CMachine* command);
// Deletes the whole chain of the element at slot k (slot removed).
void DeleteChainSlot(CSewing* element, size_t k);
// 1 when an insertion at the picked place would come before the second
// origin (message 73 shown), else 0.
int CheckSecondOriginOrder();
// The number of commands in the chain from `head` on.
int ChainLength(const CMachine* head);

// Backup of an element's commands around a regeneration of its points.
void BackupElementCommands(CSewing* element);
void BackupCommands(CSewing* element);
void ClearCommandBackup();
// 1 done, 0 no memory.
int MergeElementCommands(CSewing* element, int anyOwner);
int MergeCommandChains(CSewing* element, int anyOwner);

// Marks of commands created wholesale (after reading a file, a sub-pattern
// or a copy): the chain from `head` placed at its owner's needle point.
void PlaceCommandMarks(CMachine* head);
void PlaceCommandMark(CMachine* command);
// The display point of the needle that carries the command (back-tacks
// use the points of the element they belong to).
IntPoint CommandNeedleDisplayPoint(const CMachine* command);

}  // namespace sq5
