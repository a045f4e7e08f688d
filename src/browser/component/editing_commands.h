/*
 * Defines the editing commands once, as the X-macro QH_EDITING_COMMANDS, and expands it here into
 * the TWV2EditingCommand enumeration. editing_commands.cpp expands the same list into a table of
 * names. Because both come from one list, the enumerator ecX and the string "X" always share an
 * index. Inserting, removing or reordering an entry shifts every later value, so the list's order
 * is part of what the engine is sent.
 */
#pragma once
#include <cstdint>

#include "browser/types.h"

namespace qh {

// Every editing command the page's editor understands, in the engine's order.
// The enumeration and the names come from this one list.
#define QH_EDITING_COMMANDS(X) \
  X(AlignCenter) \
  X(AlignJustified) \
  X(AlignLeft) \
  X(AlignRight) \
  X(BackColor) \
  X(BackwardDelete) \
  X(Bold) \
  X(Copy) \
  X(CreateLink) \
  X(Cut) \
  X(DefaultParagraphSeparator) \
  X(Delete) \
  X(DeleteBackward) \
  X(DeleteBackwardByDecomposingPreviousCharacter) \
  X(DeleteForward) \
  X(DeleteToBeginningOfLine) \
  X(DeleteToBeginningOfParagraph) \
  X(DeleteToEndOfLine) \
  X(DeleteToEndOfParagraph) \
  X(DeleteToMark) \
  X(DeleteWordBackward) \
  X(DeleteWordForward) \
  X(FindString) \
  X(FontName) \
  X(FontSize) \
  X(FontSizeDelta) \
  X(ForeColor) \
  X(FormatBlock) \
  X(ForwardDelete) \
  X(HiliteColor) \
  X(IgnoreSpelling) \
  X(Indent) \
  X(InsertBacktab) \
  X(InsertHorizontalRule) \
  X(InsertHTML) \
  X(InsertImage) \
  X(InsertLineBreak) \
  X(InsertNewline) \
  X(InsertNewlineInQuotedContent) \
  X(InsertOrderedList) \
  X(InsertParagraph) \
  X(InsertTab) \
  X(InsertText) \
  X(InsertUnorderedList) \
  X(Italic) \
  X(JustifyCenter) \
  X(JustifyFull) \
  X(JustifyLeft) \
  X(JustifyNone) \
  X(JustifyRight) \
  X(MakeTextWritingDirectionLeftToRight) \
  X(MakeTextWritingDirectionNatural) \
  X(MakeTextWritingDirectionRightToLeft) \
  X(MoveBackward) \
  X(MoveBackwardAndModifySelection) \
  X(MoveDown) \
  X(MoveDownAndModifySelection) \
  X(MoveForward) \
  X(MoveForwardAndModifySelection) \
  X(MoveLeft) \
  X(MoveLeftAndModifySelection) \
  X(MovePageDown) \
  X(MovePageDownAndModifySelection) \
  X(MovePageUp) \
  X(MovePageUpAndModifySelection) \
  X(MoveParagraphBackward) \
  X(MoveParagraphBackwardAndModifySelection) \
  X(MoveParagraphForward) \
  X(MoveParagraphForwardAndModifySelection) \
  X(MoveRight) \
  X(MoveRightAndModifySelection) \
  X(MoveToBeginningOfDocument) \
  X(MoveToBeginningOfDocumentAndModifySelection) \
  X(MoveToBeginningOfLine) \
  X(MoveToBeginningOfLineAndModifySelection) \
  X(MoveToBeginningOfParagraph) \
  X(MoveToBeginningOfParagraphAndModifySelection) \
  X(MoveToBeginningOfSentence) \
  X(MoveToBeginningOfSentenceAndModifySelection) \
  X(MoveToEndOfDocument) \
  X(MoveToEndOfDocumentAndModifySelection) \
  X(MoveToEndOfLine) \
  X(MoveToEndOfLineAndModifySelection) \
  X(MoveToEndOfParagraph) \
  X(MoveToEndOfParagraphAndModifySelection) \
  X(MoveToEndOfSentence) \
  X(MoveToEndOfSentenceAndModifySelection) \
  X(MoveToLeftEndOfLine) \
  X(MoveToLeftEndOfLineAndModifySelection) \
  X(MoveToRightEndOfLine) \
  X(MoveToRightEndOfLineAndModifySelection) \
  X(MoveUp) \
  X(MoveUpAndModifySelection) \
  X(MoveWordBackward) \
  X(MoveWordBackwardAndModifySelection) \
  X(MoveWordForward) \
  X(MoveWordForwardAndModifySelection) \
  X(MoveWordLeft) \
  X(MoveWordLeftAndModifySelection) \
  X(MoveWordRight) \
  X(MoveWordRightAndModifySelection) \
  X(Outdent) \
  X(OverWrite) \
  X(Paste) \
  X(PasteAndMatchStyle) \
  X(PasteGlobalSelection) \
  X(Print) \
  X(Redo) \
  X(RemoveFormat) \
  X(ScrollLineDown) \
  X(ScrollLineUp) \
  X(ScrollPageBackward) \
  X(ScrollPageForward) \
  X(ScrollToBeginningOfDocument) \
  X(ScrollToEndOfDocument) \
  X(SelectAll) \
  X(SelectLine) \
  X(SelectParagraph) \
  X(SelectSentence) \
  X(SelectToMark) \
  X(SelectWord) \
  X(SetMark) \
  X(Strikethrough) \
  X(StyleWithCSS) \
  X(Subscript) \
  X(Superscript) \
  X(SwapWithMark) \
  X(ToggleBold) \
  X(ToggleItalic) \
  X(ToggleUnderline) \
  X(Transpose) \
  X(Underline) \
  X(Undo) \
  X(Unlink) \
  X(Unscript) \
  X(Unselect) \
  X(UseCSS) \
  X(Yank) \
  X(YankAndSelect)

// The enumerators run from 0 in list order with no gaps, which EditingCommandName relies on when
// it indexes its table. The uint8_t base limits the list to 256 entries.
enum TWV2EditingCommand : uint8_t {
// Pastes the prefix onto each name, so SelectAll becomes ecSelectAll.
#define QH_EDITING_COMMAND_VALUE(name) ec##name,
  QH_EDITING_COMMANDS(QH_EDITING_COMMAND_VALUE)
#undef QH_EDITING_COMMAND_VALUE
};

// The command's name as the engine takes it ("SelectAll"); empty outside the range.
wvstring EditingCommandName(TWV2EditingCommand aCommand);

}  // namespace qh
