import { APP_NAME } from '../env/appManifest';
import { useTranslation } from '../i18n/useTranslation';
import { CENTERED_COLUMN_STYLE } from '../ui/CenteredView';

function describe(error: unknown): string | undefined {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return undefined;
}

/**
 * The last stop for errors nothing else handled (a font that failed to load, a screen chunk that
 * could not be fetched after an update). Reloading is the only recovery that always works.
 */
export function RootErrorView({ error }: { error: unknown }) {
  const { t } = useTranslation();
  return (
    <div data-testid="root-error" role="alert" style={CENTERED_COLUMN_STYLE}>
      <h1 style={{ fontSize: 20, margin: 0 }}>
        {t('errors.somethingWentWrong', 'Something went wrong in {{appName}}', {
          appName: APP_NAME,
        })}
      </h1>
      <p style={{ margin: 0, maxWidth: 560, textAlign: 'center', overflowWrap: 'anywhere' }}>
        {describe(error) ?? t('errors.unknown', 'Unknown error')}
      </p>
      <button type="button" onClick={() => window.location.reload()}>
        {t('actions.reload', 'Reload')}
      </button>
    </div>
  );
}
