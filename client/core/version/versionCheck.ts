import { coerce, lt, parse, type SemVer } from 'semver';
import type { ClientVersionInfo, UpdateLinks } from './clientVersionApi';

export interface VersionStatus {
  currentVersion: string | undefined;
  minSupportedVersion: string | undefined;
  latestVersion: string | undefined;
  updateLinks: UpdateLinks | undefined;
  isUpdateRequired: boolean;
  isOptionalUpdateAvailable: boolean;
}

/** Strict Semantic Versioning first; "1.140" style texts are completed rather than ignored. */
export function toSemVer(text: string | undefined): SemVer | undefined {
  if (!text) return undefined;
  return parse(text.trim()) ?? coerce(text) ?? undefined;
}

function isLower(current: SemVer | undefined, other: SemVer | undefined): boolean {
  return current !== undefined && other !== undefined && lt(current, other);
}

/** What the version answer means for this build on this platform. */
export function computeVersionStatus(
  currentVersion: string | undefined,
  info: ClientVersionInfo | undefined,
  platform: string,
): VersionStatus {
  const minSupportedVersion = info?.minSupportedVersion[platform];
  const latestVersion = info?.latestVersion[platform];
  const current = toSemVer(currentVersion);
  const isUpdateRequired = isLower(current, toSemVer(minSupportedVersion));
  return {
    currentVersion,
    minSupportedVersion,
    latestVersion,
    updateLinks: info?.updateLinks[platform],
    isUpdateRequired,
    isOptionalUpdateAvailable: !isUpdateRequired && isLower(current, toSemVer(latestVersion)),
  };
}

/** The pop-up shows for an optional update unless "Later" was chosen for this very version. */
export function shouldShowUpdatePopup(
  status: VersionStatus,
  dismissedVersion: string | null | undefined,
): boolean {
  return (
    status.isOptionalUpdateAvailable &&
    status.latestVersion !== undefined &&
    status.latestVersion !== dismissedVersion
  );
}
