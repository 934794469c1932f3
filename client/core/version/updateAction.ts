import type { UpdateLinks } from './clientVersionApi';
import { tryOpenExternalUrl } from '../host/externalUrl';

/**
 * Takes the user to the update: the store or installer link first, the web page if that fails
 * (the shell's opener refuses links it cannot hand to the system). Without links there is nowhere
 * to go and nothing happens.
 */
export async function runUpdateAction(
  links: UpdateLinks | undefined,
  open: (url: string) => Promise<void> = tryOpenExternalUrl,
): Promise<void> {
  if (!links) return;
  if (links.deepLink) {
    try {
      await open(links.deepLink);
      return;
    } catch (error) {
      console.error('Failed to open deep link:', error);
    }
  }
  if (!links.webLink) return;
  try {
    await open(links.webLink);
  } catch (error) {
    console.error('Failed to open web link:', error);
  }
}
