import Archive from 'lucide-react/icons/archive';
import ArrowDown from 'lucide-react/icons/arrow-down';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import ArrowUp from 'lucide-react/icons/arrow-up';
import AudioLines from 'lucide-react/icons/audio-lines';
import Bell from 'lucide-react/icons/bell';
import BellOff from 'lucide-react/icons/bell-off';
import Blocks from 'lucide-react/icons/blocks';
import Bookmark from 'lucide-react/icons/bookmark';
import BuildingComplex from 'lucide-react/icons/building-complex';
import Check from 'lucide-react/icons/check';
import ChevronDown from 'lucide-react/icons/chevron-down';
import CircleArrowUp from 'lucide-react/icons/circle-arrow-up';
import ChevronRight from 'lucide-react/icons/chevron-right';
import ChevronUp from 'lucide-react/icons/chevron-up';
import CircleCheck from 'lucide-react/icons/circle-check';
import CircleExclamationPoint from 'lucide-react/icons/circle-exclamation-point';
import CircleStop from 'lucide-react/icons/circle-stop';
import Copy from 'lucide-react/icons/copy';
import Download from 'lucide-react/icons/download';
import Ellipsis from 'lucide-react/icons/ellipsis';
import ExternalLink from 'lucide-react/icons/external-link';
import File from 'lucide-react/icons/file';
import FileBadge from 'lucide-react/icons/file-badge';
import FileCode from 'lucide-react/icons/file-code';
import FileCodeCorner from 'lucide-react/icons/file-code-corner';
import FileImage from 'lucide-react/icons/file-image';
import FilePen from 'lucide-react/icons/file-pen';
import FileSpreadsheet from 'lucide-react/icons/file-spreadsheet';
import FileText from 'lucide-react/icons/file-text';
import FileType from 'lucide-react/icons/file-type';
import Folder from 'lucide-react/icons/folder';
import Globe from 'lucide-react/icons/globe';
import Hash from 'lucide-react/icons/hash';
import Info from 'lucide-react/icons/info';
import Languages from 'lucide-react/icons/languages';
import Link from 'lucide-react/icons/link';
import Lock from 'lucide-react/icons/lock';
import LogOut from 'lucide-react/icons/log-out';
import Maximize2 from 'lucide-react/icons/maximize-2';
import MessageCircleMore from 'lucide-react/icons/message-circle-more';
import MessageSquare from 'lucide-react/icons/message-square';
import MessagesSquare from 'lucide-react/icons/messages-square';
import Mic from 'lucide-react/icons/mic';
import Minimize2 from 'lucide-react/icons/minimize-2';
import Minus from 'lucide-react/icons/minus';
import Monitor from 'lucide-react/icons/monitor';
import Moon from 'lucide-react/icons/moon';
import NotebookText from 'lucide-react/icons/notebook-text';
import PanelLeftClose from 'lucide-react/icons/panel-left-close';
import PanelLeftOpen from 'lucide-react/icons/panel-left-open';
import Pencil from 'lucide-react/icons/pencil';
import Plus from 'lucide-react/icons/plus';
import Presentation from 'lucide-react/icons/presentation';
import RotateCw from 'lucide-react/icons/rotate-cw';
import Search from 'lucide-react/icons/search';
import SendHorizontal from 'lucide-react/icons/send-horizontal';
import Settings from 'lucide-react/icons/settings';
import SmilePlus from 'lucide-react/icons/smile-plus';
import Share2 from 'lucide-react/icons/share-2';
import Smile from 'lucide-react/icons/smile';
import Sparkles from 'lucide-react/icons/sparkles';
import Square from 'lucide-react/icons/square';
import SquareArrowUpRightExit from 'lucide-react/icons/square-arrow-up-right-exit';
import SquarePen from 'lucide-react/icons/square-pen';
import SquarePlay from 'lucide-react/icons/square-play';
import SquaresIntersect from 'lucide-react/icons/squares-intersect';
import Star from 'lucide-react/icons/star';
import Sun from 'lucide-react/icons/sun';
import Table from 'lucide-react/icons/table';
import Trash2 from 'lucide-react/icons/trash-2';
import TriangleExclamationPoint from 'lucide-react/icons/triangle-exclamation-point';
import User from 'lucide-react/icons/user';
import UserPlus from 'lucide-react/icons/user-plus';
import Users from 'lucide-react/icons/users';
import Video from 'lucide-react/icons/video';
import X from 'lucide-react/icons/x';
import type { LucideIcon } from 'lucide-react';
import type { SVGProps } from 'react';

/**
 * Every icon of the interface by name, from one icon set. Feature code names an icon (a room's
 * section icon, a file kind's icon, a settings entry's icon) and draws it with `<Icon name>`;
 * nothing draws a glyph, an emoji or an image file as an icon.
 */
export const ICONS = {
  // Navigation bar and general actions
  compose: SquarePen,
  search: Search,
  bell: Bell,
  bookmark: Bookmark,
  more: Ellipsis,
  // Message actions
  smile: SmilePlus,
  edit: Pencil,
  trash: Trash2,
  'bell-off': BellOff,
  'panel-close': PanelLeftClose,
  'panel-open': PanelLeftOpen,
  plus: Plus,
  close: X,
  check: Check,
  back: ArrowLeft,
  'chevron-right': ChevronRight,
  'chevron-down': ChevronDown,
  download: Download,
  'log-out': LogOut,
  'user-plus': UserPlus,
  'external-link': ExternalLink,
  language: Languages,
  'theme-system': Monitor,
  'theme-light': Sun,
  'theme-dark': Moon,
  // A drawn title strip's window buttons
  'window-minimize': Minus,
  'window-maximize': Square,
  'window-restore': SquaresIntersect,
  // Message content: code, tables, selections and links
  copy: Copy,
  expand: Maximize2,
  ask: Sparkles,
  table: Table,
  link: Link,
  // Notices
  info: Info,
  success: CircleCheck,
  warning: TriangleExclamationPoint,
  error: CircleExclamationPoint,

  // Conversations: scrolling the list, stopping an answer, copying output, threads, links
  'arrow-down': ArrowDown,
  'arrow-up': ArrowUp,
  'chevron-up': ChevronUp,
  stop: CircleStop,
  reply: MessageSquare,
  website: Globe,
  retry: RotateCw,
  send: SendHorizontal,

  // Rooms, by the section they belong to or by their kind
  lock: Lock,
  share: Share2,
  export: SquareArrowUpRightExit,
  hash: Hash,
  'message-dots-circle': MessageCircleMore,
  star: Star,
  archive: Archive,
  threads: MessagesSquare,
  'video-recorder': Video,

  // Settings entries
  user: User,
  settings: Settings,
  group: Users,
  integration: Blocks,
  space: BuildingComplex,

  // Files, by kind (`archive` and `video-recorder` above serve files too)
  folder: Folder,
  file: File,
  'powerpoint-file': Presentation,
  image: FileImage,
  'text-file': FileText,
  'md-file': FileType,
  code: FileCode,
  'html-file': FileCodeCorner,
  'play-square': SquarePlay,
  document: NotebookText,
  'pdf-file': FileBadge,
  'table-extracted': FileSpreadsheet,
  'word-file': FilePen,
  'audio-recorder': AudioLines,

  // The message box: sending, its actions, dictation and the full-height toggle
  'message-send': CircleArrowUp,
  emoji: Smile,
  microphone: Mic,
  collapse: Minimize2,
} as const satisfies Record<string, LucideIcon>;

export type IconName = keyof typeof ICONS;

export function isIconName(name: string): name is IconName {
  return Object.hasOwn(ICONS, name);
}

/** Icon sizes in pixels: inline with small text, in buttons and rows, in bars, and as art. */
export const ICON_SIZE = { sm: 14, md: 16, lg: 20, xl: 32 } as const;

type IconProps = Omit<SVGProps<SVGSVGElement>, 'ref'> & {
  name: IconName;
  size?: keyof typeof ICON_SIZE;
  /**
   * What the icon says when nothing next to it does (an icon-only status). Most icons sit beside
   * their text or inside a labelled button and are hidden from assistive technology.
   */
  label?: string;
};

/** Draws a named icon as inline SVG in the current text colour. */
export function Icon({ name, size = 'md', label, ...rest }: IconProps) {
  const Glyph = ICONS[name];
  const px = ICON_SIZE[size];
  return (
    <Glyph
      data-icon={name}
      width={px}
      height={px}
      strokeWidth={size === 'xl' ? 1.5 : 2}
      focusable="false"
      {...(label ? { role: 'img', 'aria-label': label } : { 'aria-hidden': true })}
      {...rest}
    />
  );
}
