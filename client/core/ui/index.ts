// The interface kit: import what a screen needs from here (see README.md).
export { Avatar, initialsOf, type AvatarSize } from './Avatar';
export { Badge } from './Badge';
export { Button, IconButton, buttonClassName, type ButtonSize, type ButtonVariant } from './Button';
export { CenteredActions, CenteredArt, CenteredText, CenteredView } from './CenteredView';
export { AlertDialog, Dialog, DialogActions, DialogError, type AlertDialogConfirm } from './Dialog';
export { Choice, ChoiceGroup, Field, InlineControls, Select, TextInput, ValueField } from './Field';
export { ICON_SIZE, ICONS, Icon, isIconName, type IconName } from './icons';
export { ListButton } from './ListButton';
export { ContextMenuArea, Menu, MenuGroup, MenuItem, MenuLabel, MenuSeparator } from './Menu';
export { OverlayHost } from './OverlayHost';
export { PendingScreen } from './PendingScreen';
export { Popover } from './Popover';
export { Card, Muted, Row, Screen, Section } from './Screen';
export { Spinner } from './Spinner';
export { Tabs, type TabItem } from './Tabs';
export { Toaster } from './Toaster';
export { showToast, toastStore, type Toast, type ToastType } from './toastStore';
export { Tooltip, TooltipProvider } from './Tooltip';
