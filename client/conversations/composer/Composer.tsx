import { createEmptyHistoryState, registerHistory } from '@lexical/history';
import { registerPlainText } from '@lexical/plain-text';
import { mergeRegister } from '@lexical/utils';
import {
  $getRoot,
  $getSelection,
  $isRangeSelection,
  $setSelection,
  CLEAR_HISTORY_COMMAND,
  COMMAND_PRIORITY_HIGH,
  createEditor,
  INSERT_LINE_BREAK_COMMAND,
  KEY_DOWN_COMMAND,
  PASTE_COMMAND,
  RootNode,
  type BaseSelection,
  type LexicalEditor,
} from 'lexical';
import { lazy, Suspense, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { DraftsStore, EnterKeyBehaviorStore } from '../../core/stores/namedStores';
import { Choice, IconButton, Menu, MenuItem, Select } from '../../core/ui';
import { showToast } from '../../core/ui/toastStore';
import { MODEL_OPTIONS } from '../../rooms/agentModels';
import { roomMemberLoader } from '../../rooms/memberLoader';
import { searchRoomMentions } from '../../rooms/roomsApi';
import { searchActiveWorkspaceMembers } from '../../workspace/workspaceApi';
import { AGENT_USER_ID } from '../messages/agentIdentity';
import type { RoomChatController } from '../chat/RoomChatController';
import { generateEphemeralId } from '../messages/messageIds';
import { globalScheduler } from '../realtime/gatewayEnvironment';
import { useLatestValue } from '../useLatestValue';
import styles from './Composer.module.css';
import { decideComposerKey } from './composerKeys';
import {
  addAttachments,
  canSend as canSendNow,
  editableText,
  enterEdit,
  MAX_LENGTH,
  MAX_MESSAGE_ATTACHMENT_COUNT,
  isEditUnchanged,
  sendBlock,
  type AttachmentEntry,
  type AttachmentMap,
  type SendConditions,
  type EditableMessage,
} from './composerState';
import {
  $readMarkup,
  $replaceKeywordWithMention,
  $textBeforeCaret,
  $writeMarkup,
} from './editorText';
import { DraftKeeper, draftKey, restoreModel } from './drafts';
import { readMentionCandidates } from './mentionCandidates';
import { EMentionTriggerSymbol, markupToPlainText } from './mentionMarkup';
import { MentionNode, setMentionClassName } from './MentionNode';
import { MentionSearch, type MentionSearchFn } from './MentionSearch';
import { findActiveTrigger, type ActiveTrigger } from './mentionTrigger';
import { htmlToMarkdown } from './pasteHtml';
import { buildSendPayload } from './sendPayload';
import { ComposerFields, type ComposerFieldsState } from './ComposerFields';
import { MentionSuggestions, suggestionRows, type SuggestionRow } from './MentionSuggestions';
import { TypingSignal } from './TypingSignal';
import { AttachmentChips } from './AttachmentChips';
import {
  browserSpeechRecognizer,
  Dictation,
  type DictationFailure,
  type SpeechRecognizer,
} from './dictation';
import {
  MentionedPeopleLookup,
  type MentionLookupDeps,
  type OutsidePerson,
} from './mentionedOutsideRoom';

/** What the message box needs of the room's chat controller. */
export type ComposerChat = Pick<
  RoomChatController,
  'handleSendMessage' | 'handleEditMessage' | 'handleSendTypingStarted' | 'handleSendTypingStopped'
>;

export interface ComposerProps {
  roomId: string;
  /** The thread this box replies in; absent in the room itself. */
  threadRootId?: string | null;
  /** The room's workspace, for the people search. */
  workspaceId?: string;
  controller: ComposerChat | null;
  /** Whether the view may send now (connected; a new direct message has a recipient). */
  canSend: boolean;
  placeholder?: string;
  /** The room's default agent model (its channel settings); unknown values mean the default. */
  roomDefaultModel?: unknown;
  /** False on the landing page: no mentions, no drafts. */
  showMentionActions?: boolean;
  /** Whether sent messages may use connectors (a private agent thread with the feature on). */
  enableConnectors?: boolean;
  /** The room's name, for "Also send to …" in a thread. */
  channelName?: string;
  /** The message being edited, or null; the view owns it so a message's Edit action can set it. */
  editingMessage?: EditableMessage | null;
  onEditingChange?: (message: EditableMessage | null) => void;
  /** The user's last message here, for ArrowUp in an empty box. */
  lastOwnMessage?: () => EditableMessage | null;
  /** Called after each send with the client message id (the view scrolls to the end). */
  onSent?: (clientMessageId: string) => void;
  /** The people a new direct message goes to; sent with the message while set. */
  dmUserIds?: readonly string[];
  /** Text the box starts with instead of the stored draft (carried over from another DM). */
  initialText?: string;
  /**
   * Replaces the text, caret at its end and focus in the box, whenever `seq` changes (a prompt
   * suggestion chosen on the landing page).
   */
  fill?: { text: string; seq: number };
  /** The text (markup) after each change: typing, a restored draft, and the emptied box after a send. */
  onTextChange?: (text: string) => void;
  /** People search; the room's mention search by default. */
  searchPeople?: MentionSearchFn;
  /** The user may add people to the room (owner or admin): mentions of outsiders are looked up. */
  canManageMembers?: boolean;
  /** Mentioned people a send left outside the room; a notice names them by default. */
  onMentionedOutsideRoom?: (people: OutsidePerson[]) => void;
  /** The look-up of mentioned people (tests); the room's members and the workspace by default. */
  mentionLookup?: MentionLookupDeps;
  disabled?: boolean;
  /** Uploads a pasted image into the room's file space; absent until uploads exist. */
  uploadAttachment?: (file: File) => Promise<{ path: string }>;
  /** Speech recognition for dictation; the web view's own by default (null: none). */
  speechRecognizer?: SpeechRecognizer | null;
}

const EmojiPicker = lazy(() =>
  import('./EmojiPicker').then((module) => ({ default: module.EmojiPicker })),
);

/** The field's largest height before it scrolls, and the room fullscreen leaves around it. */
const FIELD_MAX_HEIGHT_PX = 132;
const FIELD_MIN_HEIGHT_PX = 36;
const FULLSCREEN_MARGIN_PX = 200;

const PEOPLE_ONLY: ReadonlySet<EMentionTriggerSymbol> = new Set([EMentionTriggerSymbol.People]);
const NO_TRIGGERS: ReadonlySet<EMentionTriggerSymbol> = new Set();
const EMPTY: AttachmentMap = Object.freeze({});
/** A tag on updates the box makes itself (restoring a draft, entering an edit), not typing. */
const RESTORE_TAG = 'composer-restore';

const noSubscription = () => () => undefined;
const idleStatus = () => 'idle' as const;

interface OpenSuggestions {
  trigger: ActiveTrigger;
  selected: number;
  /** Caret position relative to the box, where the list is placed. */
  left: number;
}

function caretLeft(container: HTMLElement | null): number {
  const selection = globalThis.getSelection?.();
  if (!container || !selection || selection.rangeCount === 0) return 0;
  const range = selection.getRangeAt(0);
  // Not every DOM implementation measures ranges (test documents do not).
  if (typeof range.getBoundingClientRect !== 'function') return 0;
  const rect = range.getBoundingClientRect();
  const box = container.getBoundingClientRect();
  return Math.max(0, Math.min(rect.left - box.left, box.width - 320));
}

function conditionsOf(
  state: ComposerFieldsState,
  props: Pick<ComposerProps, 'canSend' | 'controller' | 'disabled' | 'editingMessage'>,
): SendConditions {
  return {
    text: state.text,
    attachments: state.attachments,
    canSendInView: props.canSend && props.controller !== null,
    disabled: props.disabled,
    editing: props.editingMessage ?? null,
  };
}

/** What the box draws of its text: whether it is empty, blank, or the edited message unchanged. */
function textShapeOf(state: ComposerFieldsState, editing: EditableMessage | null): string {
  const blank = state.text.trim() === '';
  const unchanged = editing ? isEditUnchanged(editing, state.text, state.attachments) : false;
  return `${state.text === '' ? 'empty' : blank ? 'blank' : 'text'}${unchanged ? '-unchanged' : ''}`;
}

/**
 * The message box. The field is a Lexical editor in plain-text mode: it gives undo and redo,
 * input-method composition and atomic mention tokens (a token node is removed by one Backspace),
 * which a text area with a highlighting overlay cannot do without caret arithmetic of its own.
 */
export function Composer(props: ComposerProps) {
  const {
    roomId,
    threadRootId = null,
    showMentionActions = true,
    editingMessage = null,
    channelName,
  } = props;
  const { t } = useTranslation('composer');
  const latest = useLatestValue(props);
  const fieldRef = useRef<HTMLDivElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  const [fields] = useState(
    () =>
      new ComposerFields({
        text: '',
        attachments: EMPTY,
        isBroadcast: false,
        model: restoreModel(DraftsStore.get(), roomId, threadRootId, props.roomDefaultModel),
      }),
  );
  const attachments = useSyncExternalStore(fields.subscribe, () => fields.getState().attachments);
  const isBroadcast = useSyncExternalStore(fields.subscribe, () => fields.getState().isBroadcast);
  const model = useSyncExternalStore(fields.subscribe, () => fields.getState().model);
  // A key press changes the text; the box redraws only when what it shows of the text changes.
  const textShape = useSyncExternalStore(fields.subscribe, () =>
    textShapeOf(fields.getState(), editingMessage),
  );
  const empty = textShape.startsWith('empty');
  const [suggestions, setSuggestions] = useState<OpenSuggestions | null>(null);
  const [emojiOpen, setEmojiOpen] = useState(false);
  const emojiCaret = useRef<BaseSelection | null>(null);
  const [atMaxHeight, setAtMaxHeight] = useState(false);
  const [fullscreen, setFullscreen] = useState(false);
  const [fullscreenHeight, setFullscreenHeight] = useState<number | null>(null);
  const key = draftKey(roomId, threadRootId);

  const keeper = useMemo(() => new DraftKeeper(DraftsStore, globalScheduler), []);
  const typing = useMemo(
    () =>
      new TypingSignal(globalScheduler, {
        onTypingStarted: () => latest.get().controller?.handleSendTypingStarted(),
        onTypingStopped: () => latest.get().controller?.handleSendTypingStopped(),
      }),
    [latest],
  );
  const search = useMemo(
    () =>
      new MentionSearch((keyword, signal) => {
        const { searchPeople, workspaceId, roomId: room } = latest.get();
        if (searchPeople) return searchPeople(keyword, signal);
        return searchRoomMentions(room, { workspaceId, q: keyword }, signal).then(
          readMentionCandidates,
        );
      }, globalScheduler),
    [latest],
  );
  const searchState = useSyncExternalStore(search.subscribe, search.getState);
  const outsideLookup = useMemo(
    () =>
      new MentionedPeopleLookup(
        latest.get().mentionLookup ?? {
          agentUserId: AGENT_USER_ID,
          isRoomMember: (userId) =>
            roomMemberLoader.load(latest.get().roomId, userId).then((m) => m !== null),
          searchWorkspaceMembers: (name) =>
            searchActiveWorkspaceMembers({ q: name, limit: 20 }).then((page) => page.members),
        },
      ),
    [latest],
  );
  const enterBehavior = useSyncExternalStore(
    EnterKeyBehaviorStore.subscribe,
    EnterKeyBehaviorStore.get,
  );

  const editor = useMemo<LexicalEditor>(() => {
    setMentionClassName(styles.mention);
    return createEditor({
      namespace: 'composer',
      nodes: [MentionNode],
      onError: (error) => console.error('Message box editor:', error),
    });
  }, []);

  const recognizer = useMemo(
    () =>
      latest.get().speechRecognizer !== undefined
        ? latest.get().speechRecognizer!
        : browserSpeechRecognizer(),
    [latest],
  );
  const dictation = useMemo(
    () =>
      recognizer
        ? new Dictation(recognizer, {
            onDone: (text) => {
              editor.update(
                () => {
                  $writeMarkup(text);
                  $getRoot().selectEnd();
                },
                { discrete: true },
              );
              editor.focus();
            },
            onFailure: (failure: DictationFailure) => {
              if (failure === 'denied') {
                showToast({
                  type: 'error',
                  title: t('dictation.deniedTitle'),
                  message: t('dictation.deniedMessage'),
                });
              }
            },
          })
        : null,
    [recognizer, editor, t],
  );
  const dictationStatus = useSyncExternalStore(
    dictation?.subscribe ?? noSubscription,
    dictation?.getStatus ?? idleStatus,
  );
  const dictating = dictationStatus === 'recording';

  const rows: SuggestionRow[] = useMemo(
    () => (suggestions ? suggestionRows(suggestions.trigger.keyword, searchState.results) : []),
    [suggestions, searchState.results],
  );

  const sendConditions = { ...conditionsOf(fields.getState(), props), dictating };
  const sendable = canSendNow(sendConditions);
  const block = sendBlock(sendConditions);

  // Everything the editor's command handlers read, current as of the last render.
  const live = useLatestValue({ key, rows, suggestions, enterBehavior });

  function clearField(): void {
    editor.update(() => $writeMarkup(''), { tag: RESTORE_TAG, discrete: true });
    fields.update({ text: '', attachments: EMPTY, isBroadcast: false });
    latest.get().onTextChange?.('');
  }

  function send(): void {
    const now = { ...fields.getState(), key: live.get().key };
    if (!canSendNow(conditionsOf(now, latest.get()))) return;
    const { controller, onEditingChange, onSent, editingMessage: editing } = latest.get();
    try {
      if (!controller) return;
      if (editing) {
        const entries = Object.values(now.attachments);
        void controller.handleEditMessage(editing.id, {
          text: now.text.trim(),
          kept: entries
            .filter((entry) => entry.existingAttachment)
            .map((entry) => ({ path: entry.path, fileName: entry.filename })),
          added: entries
            .filter((entry) => !entry.existingAttachment)
            .map((entry) => ({ path: entry.path, fileName: entry.filename })),
        });
        onEditingChange?.(null);
      } else {
        const payload = buildSendPayload({
          text: now.text,
          attachments: now.attachments,
          originalMessageId: generateEphemeralId(),
          model: now.model,
          enableConnectors: latest.get().enableConnectors === true,
          isBroadcast: now.isBroadcast,
          threadRootId: latest.get().threadRootId,
          dmUserIds: latest.get().dmUserIds,
        });
        const id = controller.handleSendMessage(payload);
        onSent?.(id);
        if (payload.mentions && latest.get().canManageMembers) {
          void lookUpOutsiders(payload.mentions);
        }
      }
      typing.stop();
      clearField();
      if (!editing) keeper.changed(now.key, '', EMPTY);
      globalThis.setTimeout(() => editor.focus(), 0);
    } catch (error) {
      console.error('Failed to send message:', error);
      showToast({ type: 'error', title: t('sendError.title'), message: t('sendError.message') });
    }
  }

  async function lookUpOutsiders(mentions: { name: string; id: string }[]): Promise<void> {
    const people = await outsideLookup.lookUp(mentions);
    if (people.length === 0) return;
    const { onMentionedOutsideRoom, threadRootId: thread } = latest.get();
    if (onMentionedOutsideRoom) {
      onMentionedOutsideRoom(people);
      return;
    }
    showToast({
      type: 'warning',
      title: t('mentions.notIn', {
        roomType: thread ? t('mentions.thread') : t('mentions.channel'),
      }),
      message: t('mentions.outsideRoom', { names: people.map((p) => p.name).join(', ') }),
    });
  }

  function chooseSuggestion(row: SuggestionRow | undefined): void {
    const open = live.get().suggestions;
    if (!row || !open) return;
    editor.update(
      () => {
        $replaceKeywordWithMention(open.trigger.start, {
          trigger: EMentionTriggerSymbol.People,
          label: row.label,
          target: row.id,
        });
      },
      { discrete: true },
    );
    setSuggestions(null);
    search.setKeyword(null);
  }

  function attachFiles(files: readonly File[]): void {
    const upload = latest.get().uploadAttachment;
    const stamp = Date.now();
    const entries: AttachmentEntry[] = files.map((file, index) => {
      const name = file.name || `pasted-${stamp}-${index + 1}.${file.type.split('/')[1] ?? 'png'}`;
      // Without an uploader the file cannot reach the room: it shows as failed, to be removed.
      return {
        filename: name,
        path: `/Uploads/${name}`,
        type: file.type,
        uploadStatus: upload ? 'uploading' : 'error',
      };
    });
    const { attachments: next, overflow } = addAttachments(fields.getState().attachments, entries);
    fields.update({ attachments: next });
    if (overflow) {
      showToast({
        type: 'warning',
        title: t('tooManyAttachments.title'),
        message: t('tooManyAttachments.message', { maxCount: MAX_MESSAGE_ATTACHMENT_COUNT }),
      });
    }
    if (!upload) return;
    entries.forEach((entry, index) => {
      const key = entry.path;
      if (!(key in next)) return;
      const settle = (patch: Partial<AttachmentEntry>) => {
        const now = fields.getState().attachments;
        const current = now[key];
        if (!current || current !== next[key]) return;
        const rest: Record<string, AttachmentEntry> = { ...now };
        if (patch.path && patch.path !== key) delete rest[key];
        const updated: AttachmentEntry = { ...current, ...patch };
        if (patch.uploadStatus === undefined) delete updated.uploadStatus;
        rest[updated.path.startsWith('/') ? updated.path : `/${updated.path}`] = updated;
        fields.update({ attachments: rest });
      };
      upload(files[index]!).then(
        (done) => settle({ path: done.path, uploadStatus: undefined }),
        () => settle({ uploadStatus: 'error' }),
      );
    });
  }

  function removeAttachment(key: string): void {
    const rest: Record<string, AttachmentEntry> = { ...fields.getState().attachments };
    delete rest[key];
    fields.update({ attachments: rest });
    if (!latest.get().editingMessage && latest.get().showMentionActions !== false) {
      keeper.changed(live.get().key, fields.getState().text, rest);
    }
  }

  function openEmojiPicker(): void {
    emojiCaret.current = editor.getEditorState().read(() => $getSelection()?.clone() ?? null);
    setEmojiOpen(true);
  }

  function insertEmoji(emoji: string): void {
    editor.update(
      () => {
        const remembered = emojiCaret.current;
        if (remembered) $setSelection(remembered.clone());
        let selection = $getSelection();
        if (!$isRangeSelection(selection)) {
          $getRoot().selectEnd();
          selection = $getSelection();
        }
        if ($isRangeSelection(selection)) selection.insertText(emoji);
        emojiCaret.current = $getSelection()?.clone() ?? null;
      },
      { discrete: true },
    );
    setEmojiOpen(false);
    editor.focus();
  }

  function mentionConnector(): void {
    editor.update(
      () => {
        const text = $readMarkup();
        const spacer = text === '' || /\s$/.test(text) ? '' : ' ';
        $getRoot().selectEnd();
        const selection = $getSelection();
        if ($isRangeSelection(selection)) selection.insertText(`${spacer}/`);
      },
      { discrete: true },
    );
    editor.focus();
  }

  function toggleDictation(): void {
    if (!dictation) {
      showToast({
        type: 'error',
        title: t('dictation.unavailableTitle'),
        message: t('dictation.unavailableMessage'),
      });
      return;
    }
    dictation.start(fields.getState().text, navigator.language || 'en-US');
  }

  const actions = useLatestValue({ send, chooseSuggestion, attachFiles });

  // The editor lives as long as the box.
  useEffect(() => {
    const root = fieldRef.current;
    if (!root) return;
    editor.setRootElement(root);
    const unregister = mergeRegister(
      registerPlainText(editor),
      registerHistory(editor, createEmptyHistoryState(), 300),
      // Typing past the length limit loses the characters just typed (pasting is capped before).
      editor.registerNodeTransform(RootNode, () => {
        const excess = $readMarkup().length - MAX_LENGTH;
        if (excess <= 0) return;
        const before = $textBeforeCaret();
        if (before && before.offset >= excess) {
          before.node.spliceText(before.offset - excess, excess, '', true);
        }
      }),
      editor.registerUpdateListener(({ editorState, tags, dirtyElements, dirtyLeaves }) => {
        const restoring = tags.has(RESTORE_TAG);
        const changed = dirtyElements.size > 0 || dirtyLeaves.size > 0;
        const markup = editorState.read($readMarkup);
        editorState.read(() => {
          fields.update({ text: markup });
          const before = $textBeforeCaret();
          const enabled = latest.get().showMentionActions === false ? NO_TRIGGERS : PEOPLE_ONLY;
          const trigger = before && !restoring ? findActiveTrigger(before.text, enabled) : null;
          setSuggestions((open) => {
            if (!trigger) return null;
            const same =
              open?.trigger.start === trigger.start && open.trigger.keyword === trigger.keyword;
            return same
              ? open
              : { trigger, selected: 0, left: open?.left ?? caretLeft(boxRef.current) };
          });
          search.setKeyword(trigger ? trigger.keyword : null);
          if (restoring || !changed) return;
          latest.get().onTextChange?.(markup);
          typing.textChanged(markup.trim());
          if (!latest.get().editingMessage && latest.get().showMentionActions !== false) {
            keeper.changed(live.get().key, markup, fields.getState().attachments);
          }
        });
      }),
      editor.registerCommand(
        KEY_DOWN_COMMAND,
        (event) => {
          const now = live.get();
          const props = latest.get();
          if (
            event.key === 'ArrowUp' &&
            !now.suggestions &&
            fields.getState().text === '' &&
            !props.editingMessage
          ) {
            const last = props.lastOwnMessage?.();
            if (last) {
              event.preventDefault();
              props.onEditingChange?.(last);
              return true;
            }
          }
          if (event.key === 'Escape' && !now.suggestions && props.editingMessage) {
            event.preventDefault();
            props.onEditingChange?.(null);
            return true;
          }
          const action = decideComposerKey(event, {
            enterBehavior: now.enterBehavior,
            suggestionsOpen: now.suggestions !== null,
            suggestionCount: now.rows.length,
          });
          switch (action) {
            case 'default':
              return false;
            case 'newline':
              event.preventDefault();
              editor.dispatchCommand(INSERT_LINE_BREAK_COMMAND, false);
              return true;
            case 'send':
              event.preventDefault();
              actions.get().send();
              return true;
            case 'suggestionClose':
              event.preventDefault();
              setSuggestions(null);
              search.setKeyword(null);
              return true;
            case 'suggestionChoose':
              event.preventDefault();
              actions.get().chooseSuggestion(now.rows[now.suggestions?.selected ?? 0]);
              return true;
            case 'suggestionNext':
            case 'suggestionPrevious': {
              event.preventDefault();
              const step = action === 'suggestionNext' ? 1 : -1;
              const count = now.rows.length;
              setSuggestions((open) =>
                open
                  ? { ...open, selected: (((open.selected + step) % count) + count) % count }
                  : open,
              );
              return true;
            }
          }
        },
        COMMAND_PRIORITY_HIGH,
      ),
      editor.registerCommand(
        PASTE_COMMAND,
        (event) => {
          const data = 'clipboardData' in event ? event.clipboardData : null;
          if (!data) return false;
          const images = Array.from(data.files).filter((file) => file.type.startsWith('image/'));
          if (images.length > 0) {
            event.preventDefault();
            actions.get().attachFiles(images);
            return true;
          }
          const html = data.getData('text/html');
          const markdown = html ? htmlToMarkdown(html) : null;
          const pasted = markdown ?? data.getData('text/plain');
          event.preventDefault();
          editor.update(() => {
            const selection = $getSelection();
            if (!$isRangeSelection(selection)) return;
            const current = $readMarkup().length;
            const replaced = selection.getTextContent().length;
            const room = Math.max(0, MAX_LENGTH - (current - replaced));
            selection.insertRawText(pasted.slice(0, room));
          });
          return true;
        },
        COMMAND_PRIORITY_HIGH,
      ),
    );
    return () => {
      unregister();
      editor.setRootElement(null);
    };
  }, [editor, fields, latest, live, actions, keeper, typing, search]);

  // Text carried in from another DM replaces the stored draft, once, when the box opens.
  const carried = useRef(props.initialText ?? '');

  // Each room and thread has its own draft: write the old one, read the new one.
  useEffect(() => {
    const landing = latest.get().showMentionActions === false;
    const initial = carried.current;
    carried.current = '';
    const stored = landing ? null : keeper.restore(key);
    const draft = initial ? { message: initial, attachments: EMPTY } : stored;
    editor.update(() => $writeMarkup(draft?.message ?? ''), { tag: RESTORE_TAG, discrete: true });
    if (initial && !landing) keeper.changed(key, initial, EMPTY);
    latest.get().onTextChange?.(draft?.message ?? '');
    editor.dispatchCommand(CLEAR_HISTORY_COMMAND, undefined);
    fields.update({
      attachments: draft?.attachments ?? EMPTY,
      model: restoreModel(DraftsStore.get(), roomId, threadRootId, latest.get().roomDefaultModel),
      isBroadcast: false,
    });
    return () => {
      keeper.flush();
      typing.stop();
    };
  }, [editor, keeper, typing, fields, latest, key, roomId, threadRootId]);

  // A suggested prompt replaces the text as if typed, so Send and the draft follow it.
  const fillSeq = props.fill?.seq;
  useEffect(() => {
    const fill = latest.get().fill;
    if (fillSeq === undefined || !fill) return;
    editor.update(
      () => {
        $writeMarkup(fill.text);
        $getRoot().selectEnd();
      },
      { discrete: true },
    );
    editor.focus();
  }, [editor, fillSeq, latest]);

  // Editing fills the field with the message; leaving it brings the draft back.
  const editingId = editingMessage?.id ?? null;
  useEffect(() => {
    const editing = latest.get().editingMessage;
    if (!editing) return;
    keeper.flush();
    const filled = enterEdit(editing);
    editor.update(() => $writeMarkup(filled.text), { tag: RESTORE_TAG, discrete: true });
    fields.update({ attachments: filled.attachments });
    editor.focus();
    return () => {
      const draft = keeper.restore(keeper.draftScope ?? key);
      editor.update(() => $writeMarkup(draft?.message ?? ''), { tag: RESTORE_TAG, discrete: true });
      fields.update({ attachments: draft?.attachments ?? EMPTY });
      latest.get().onTextChange?.(draft?.message ?? '');
    };
  }, [editor, keeper, fields, latest, key, editingId]);

  useEffect(
    () => () => {
      keeper.dispose();
      search.dispose();
    },
    [keeper, search],
  );

  // The Expand toggle appears once the text fills the field's largest height.
  useEffect(() => {
    const field = fieldRef.current;
    if (!field || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      setAtMaxHeight(field.getBoundingClientRect().height >= FIELD_MAX_HEIGHT_PX - 1);
    });
    observer.observe(field);
    return () => observer.disconnect();
  }, []);

  // Fullscreen: the viewport's height less a margin and the bars around the field.
  function fullscreenFieldHeight(): number | null {
    const box = boxRef.current;
    const field = fieldRef.current;
    if (!box || !field) return null;
    const bars = box.getBoundingClientRect().height - field.getBoundingClientRect().height;
    return Math.max(FIELD_MIN_HEIGHT_PX, globalThis.innerHeight - FULLSCREEN_MARGIN_PX - bars);
  }

  function toggleFullscreen(): void {
    const next = !fullscreen;
    setFullscreen(next);
    setFullscreenHeight(next ? fullscreenFieldHeight() : null);
  }

  const measure = useLatestValue(fullscreenFieldHeight);
  useEffect(() => {
    if (!fullscreen) return;
    const onResize = () => setFullscreenHeight(measure.get()());
    globalThis.addEventListener('resize', onResize);
    return () => globalThis.removeEventListener('resize', onResize);
  }, [fullscreen, measure]);

  const chooseModel = (value: string) => {
    fields.update({ model: value });
    keeper.saveModel(key, value);
  };

  const isThread = Boolean(threadRootId);
  const expanded =
    isThread ||
    fullscreen ||
    !empty ||
    Object.keys(attachments).length > 0 ||
    editingMessage !== null;
  const showConnectorEntry =
    !editingMessage && showMentionActions && props.enableConnectors === true;
  const mayAct = props.canSend && props.controller !== null && !props.disabled;
  const sendLabel =
    block === 'uploading'
      ? t('waitForUploads')
      : block === 'uploadFailed'
        ? t('removeErrorFile')
        : t('send');
  const placeholder = props.placeholder ?? t('placeholders.room');

  return (
    <div
      ref={boxRef}
      className={`${styles.composer} ${expanded ? styles.expanded : styles.compact}`}
      data-testid="composer"
    >
      {editingMessage && (
        <div className={styles.editHeader} data-testid="composer-edit-header">
          <span className={styles.editTitle}>{t('edit')}</span>
          <span className={styles.editText}>
            {markupToPlainText(editableText(editingMessage)).replace(/\s+/g, ' ')}
          </span>
          <button
            type="button"
            className={styles.cancelEdit}
            onClick={() => latest.get().onEditingChange?.(null)}
            data-testid="composer-cancel-edit"
          >
            {t('cancelEdit')}
          </button>
        </div>
      )}
      {suggestions && (
        <MentionSuggestions
          rows={rows}
          selected={suggestions.selected}
          left={suggestions.left}
          status={searchState.status}
          roomType={isThread ? t('mentions.thread') : t('mentions.channel')}
          onChoose={(row) => actions.get().chooseSuggestion(row)}
          onHover={(index) =>
            setSuggestions((open) => (open ? { ...open, selected: index } : open))
          }
        />
      )}
      {emojiOpen && (
        <Suspense fallback={null}>
          <EmojiPicker
            label={t('actions.emoji')}
            onPick={insertEmoji}
            onClose={() => setEmojiOpen(false)}
          />
        </Suspense>
      )}
      <div className={styles.fieldWrap}>
        <div
          ref={fieldRef}
          className={`${styles.field} ${fullscreen ? styles.fullscreen : ''}`}
          style={fullscreenHeight === null ? undefined : { height: fullscreenHeight }}
          contentEditable={!props.disabled}
          suppressContentEditableWarning
          role="textbox"
          aria-multiline="true"
          aria-label={t('label')}
          aria-placeholder={placeholder}
          aria-autocomplete="list"
          // A text box may not carry aria-expanded; it says that it opens a list instead.
          aria-haspopup="listbox"
          spellCheck
          data-testid="composer-input"
        />
        {empty && (
          <div className={styles.placeholder} aria-hidden="true">
            {placeholder}
          </div>
        )}
      </div>
      <AttachmentChips
        attachments={attachments}
        removeLabel={(name) => t('attachments.remove', { name })}
        failedLabel={t('attachments.failed')}
        uploadingLabel={t('attachments.uploading')}
        onRemove={removeAttachment}
      />
      <div className={styles.toolbar}>
        <Menu
          side="top"
          testId="composer-actions-menu"
          trigger={
            <IconButton
              icon="plus"
              label={t('actions.more')}
              size="sm"
              tooltip="top"
              disabled={!mayAct}
              data-testid="composer-actions"
            />
          }
        >
          <MenuItem
            icon="emoji"
            disabled={!mayAct}
            onSelect={openEmojiPicker}
            testId="composer-action-emoji"
          >
            {t('actions.emoji')}
          </MenuItem>
          {showConnectorEntry && (
            <MenuItem
              icon="integration"
              disabled={!mayAct}
              onSelect={mentionConnector}
              testId="composer-action-connector"
            >
              {t('actions.connector')}
            </MenuItem>
          )}
        </Menu>
        {(atMaxHeight || fullscreen) && (
          <IconButton
            icon={fullscreen ? 'collapse' : 'expand'}
            label={fullscreen ? t('collapse') : t('expand')}
            size="sm"
            tooltip="top"
            onClick={toggleFullscreen}
            data-testid="composer-fullscreen"
          />
        )}
        {isThread && !editingMessage && channelName && (
          <Choice
            type="checkbox"
            title={t('alsoSendTo', { channelName })}
            checked={isBroadcast}
            onChange={(event) => fields.update({ isBroadcast: event.target.checked })}
            data-testid="composer-broadcast"
          />
        )}
        <span className={styles.spacer} />
        {!editingMessage && showMentionActions && (
          <Select
            aria-label={t('model')}
            className={styles.model}
            value={model}
            onChange={(event) => chooseModel(event.target.value)}
            data-testid="composer-model"
          >
            {MODEL_OPTIONS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </Select>
        )}
        {!editingMessage &&
          (dictating ? (
            <>
              <IconButton
                icon="close"
                label={t('dictation.cancel')}
                size="sm"
                tooltip="top"
                onClick={() => dictation?.cancel()}
                data-testid="composer-dictation-cancel"
              />
              <IconButton
                icon="check"
                label={t('dictation.finish')}
                size="sm"
                tooltip="top"
                onClick={() => dictation?.finish()}
                data-testid="composer-dictation-finish"
              />
            </>
          ) : (
            <IconButton
              icon="microphone"
              label={t('dictation.record')}
              size="sm"
              tooltip="top"
              disabled={!mayAct}
              onClick={toggleDictation}
              data-testid="composer-dictation"
            />
          ))}
        <IconButton
          icon="message-send"
          label={sendLabel}
          variant="primary"
          disabled={!sendable}
          onClick={() => actions.get().send()}
          tooltip="top"
          data-testid="composer-send"
        />
      </div>
    </div>
  );
}
