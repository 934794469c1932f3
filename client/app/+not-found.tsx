import { useNavigate } from 'react-router';
import { CenteredView } from '../core/ui/CenteredView';

export default function NotFoundScreen() {
  const navigate = useNavigate();
  return (
    <CenteredView testId="not-found-screen">
      <p style={{ margin: 0, fontSize: 18 }}>This screen doesn&apos;t exist.</p>
      <button type="button" onClick={() => void navigate('/', { replace: true })}>
        Return to home
      </button>
    </CenteredView>
  );
}
